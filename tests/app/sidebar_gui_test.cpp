// The sidebar in whole frames: rows chosen and dragged by the pointer, a tab closed from its
// menu, and the requests of a frame carried out in their order.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "support/app_frames.h"
#include "theme/paint.h"

using app::TabKind;
using gui::PointerButton;

namespace {

// The list starts under the header and tools rows: 8 margin, 4, 20, 10, 20, 2.
constexpr float kListTop = 64;
constexpr float kRowX = 100;

struct Sidebar : ::testing::Test, testing_support::AppFrames {
    // Three unpinned projects a, b, c; b is active with one shell tab.
    void three_projects() {
        project_with({}, "a");
        project_with({TabKind::Shell}, "b");
        project_with({}, "c");
        q->active = 1;
    }
    std::string order() const {
        std::string s;
        for (const auto& p : q->projects) s += p.name;
        return s;
    }
    void drag(float x0, float y0, float x1, float y1) {
        imgui.push(gui::Event::pointer_moved(x0, y0));
        imgui.push(gui::Event::pointer_button(PointerButton::Primary, true, x0, y0));
        frames(2);
        for (int i = 1; i <= 4; ++i) {
            imgui.push(gui::Event::pointer_moved(x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4));
            frames(1);
        }
        imgui.push(gui::Event::pointer_button(PointerButton::Primary, false, x1, y1));
        frames(2);
    }
    const app::Project& named(const std::string& name) {
        for (const auto& p : q->projects)
            if (p.name == name) return p;
        throw std::runtime_error("no project " + name);
    }
};

}  // namespace

TEST_F(Sidebar, ClickingAProjectRowSelectsItAndOpensItAgain) {
    three_projects();
    q->projects[0].closed = true;
    q->maximized = 99;
    frames(2);
    click(kRowX, kListTop + 14);
    EXPECT_EQ(q->active, 0u);
    EXPECT_FALSE(q->projects[0].closed);
    EXPECT_FALSE(q->maximized);
}

TEST_F(Sidebar, DraggingARowBelowTheListMovesItLastAndKeepsTheActiveProject) {
    three_projects();
    frames(2);
    drag(kRowX, kListTop + 14, kRowX, 600);
    EXPECT_EQ(order(), "bca");
    EXPECT_EQ(q->projects[q->active].name, "b");
    EXPECT_FALSE(q->dragged_project);
}

TEST_F(Sidebar, DroppingARowOnItselfChangesNothing) {
    three_projects();
    frames(2);
    drag(kRowX, kListTop + 14, kRowX + 20, kListTop + 20);
    EXPECT_EQ(order(), "abc");
    EXPECT_EQ(q->active, 1u);
}

TEST_F(Sidebar, ATabMenuClosesItsTerminal) {
    project_with({TabKind::Shell, TabKind::Shell}, "site");
    frames(2);
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    // The second tab row sits under the project row (28) and the first tab row (22).
    const float y = kListTop + 28 + spacing + 22 + spacing + 11;
    std::uint64_t second = q->projects[0].tabs[1].id;
    click(kRowX, y, PointerButton::Secondary);
    ASSERT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));
    // Open, Rename, Restart, Mark as read, a separator, then Close terminal; the menu opens at
    // the pointer with 5 of padding and 1 between rows.
    click(kRowX + 100, y + 5 + 4 * 31 + 8 + 15);
    ASSERT_EQ(q->projects[0].tabs.size(), 1u);
    EXPECT_NE(q->projects[0].tabs[0].id, second);
}

TEST_F(Sidebar, MenusCloseOnEscapeAndARightClickElsewhereOpensThatRowsMenu) {
    project_with({TabKind::Shell}, "site");
    q->focus_request = q->projects[0].tabs[0].id;
    frames(2);
    auto menus = [] { return ImGui::GetCurrentContext()->OpenPopupStack; };
    click(kRowX, kListTop + 14, PointerButton::Secondary);
    ASSERT_EQ(menus().Size, 1);
    const ImGuiID project_menu = menus()[0].PopupId;

    // The tab row under the project row, left of the open menu.
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    click(kRowX - 40, kListTop + 28 + spacing + 11, PointerButton::Secondary);
    ASSERT_EQ(menus().Size, 1);
    EXPECT_NE(menus()[0].PopupId, project_menu);

    key(GLFW_KEY_ESCAPE, {});
    EXPECT_EQ(menus().Size, 0);
    EXPECT_EQ(q->projects[0].tabs[0].last_input_ms, 0u);  // the Escape went to the menu only
}

TEST_F(Sidebar, RequestsOfOneFrameRunInTheirOrder) {
    three_projects();
    app::SidebarRequests r;
    // Remove runs last, so the selection made in the same frame names a project still there.
    r.select_project = 2;
    r.remove = 0;
    r.toggle_mute = 2;
    q->run_sidebar_requests(r);
    EXPECT_EQ(order(), "bc");
    EXPECT_EQ(q->projects[q->active].name, "c");
    EXPECT_TRUE(named("c").muted);
}

TEST_F(Sidebar, RequestsForMissingRowsDoNothing) {
    three_projects();
    app::SidebarRequests r;
    r.toggle_pin = 7;
    r.select_project = 3;
    r.select_tab = {{1, 5}};
    r.tab_action = {{12345, app::TabAction::Close}};
    r.remove = 9;
    q->run_sidebar_requests(r);
    EXPECT_EQ(order(), "abc");
    EXPECT_EQ(q->active, 1u);
    EXPECT_EQ(q->projects[1].tabs.size(), 1u);
}

TEST_F(Sidebar, TabActionsChangeTheirTab) {
    project_with({TabKind::Shell}, "a");
    app::Project& b = project_with({TabKind::Shell, TabKind::Claude}, "b");
    b.tabs[1].unseen_finish = true;
    const std::uint64_t id = b.tabs[1].id;
    q->active = 0;
    auto act = [&](app::TabAction a) {
        app::SidebarRequests r;
        r.tab_action = {{id, a}};
        q->run_sidebar_requests(r);
    };
    act(app::TabAction::Open);
    EXPECT_EQ(q->active, 1u);
    EXPECT_EQ(q->projects[1].active_tab, 1u);
    EXPECT_EQ(q->focus_request, id);
    act(app::TabAction::MarkRead);
    EXPECT_FALSE(q->projects[1].tabs[1].unseen_finish);
    // Renamed from another project: the tab is shown, with its rename field.
    q->active = 0;
    act(app::TabAction::Rename);
    EXPECT_EQ(q->active, 1u);
    EXPECT_EQ(q->projects[1].tabs[1].rename, q->projects[1].tabs[1].display_title());
    act(app::TabAction::Close);
    EXPECT_EQ(q->projects[1].tabs.size(), 1u);
}

TEST_F(Sidebar, RemovingProjectsKeepsTheActiveIndexOnAProject) {
    three_projects();
    q->active = 2;
    app::SidebarRequests r;
    r.remove = 0;  // above the active one: c stays active
    q->run_sidebar_requests(r);
    EXPECT_EQ(q->projects[q->active].name, "c");
    r.remove = 1;  // the active last one: the new last one
    q->run_sidebar_requests(r);
    EXPECT_EQ(q->active, 0u);
    r.remove = 0;
    q->run_sidebar_requests(r);
    EXPECT_TRUE(q->projects.empty());
    EXPECT_EQ(q->active, 0u);
}

TEST_F(Sidebar, ClosingAProjectWithoutRunningTabsNeedsNoQuestion) {
    three_projects();
    app::SidebarRequests r;
    r.close_project = 1;
    q->run_sidebar_requests(r);
    EXPECT_TRUE(q->projects[1].closed);
    EXPECT_FALSE(q->close_project_dialog);
}

TEST_F(Sidebar, OneWindowPerSubAgentTranscript) {
    app::SidebarRequests r;
    r.open_subagent = app::SubAgentRef{"Review", "general", "/t/a/run.jsonl"};
    q->run_sidebar_requests(r);
    r.open_subagent->transcript = "/t//a/run.jsonl";
    q->run_sidebar_requests(r);
    EXPECT_EQ(q->subagent_windows.size(), 1u);
    r.open_subagent->transcript = "/t/b/run.jsonl";
    q->run_sidebar_requests(r);
    EXPECT_EQ(q->subagent_windows.size(), 2u);
}

TEST_F(Sidebar, AnotherMachinesProjectWhoseFolderIsHereIsAddedByAClick) {
    auto folder = home.root() / "shared-site";
    std::filesystem::create_directories(folder);
    q->other_mac_projects = {
        {cloud_sync::SharedProject{"shared-site", folder.string(), std::nullopt, true, 3, false}, "studio"}};
    frames(2);
    const float sp = ImGui::GetStyle().ItemSpacing.y;
    // Under "No projects yet." (6 and 16) and the heading (10, 14 and 2).
    click(kRowX, kListTop + 6 + 16 + 10 + 14 + 2 + 5 * sp + 12);
    ASSERT_EQ(q->projects.size(), 1u);
    EXPECT_EQ(q->projects[0].path, folder.string());
    EXPECT_TRUE(q->projects[0].pinned);
    EXPECT_EQ(q->projects[0].color, 3);
}

TEST_F(Sidebar, HidingAnotherMachinesProjectRemembersItsPortableFolder) {
    q->other_mac_projects = {
        {cloud_sync::SharedProject{"far", (home.home() / "code" / "far").string(), std::nullopt, false, std::nullopt},
         "studio"}};
    frames(2);
    const float sp = ImGui::GetStyle().ItemSpacing.y;
    const float y = kListTop + 6 + 16 + 10 + 14 + 2 + 5 * sp + 12;
    click(kRowX, y, PointerButton::Secondary);
    // The menu's one button sits at the pointer, inside the popup's padding.
    const ImVec2 pad = ImGui::GetStyle().WindowPadding;
    click(kRowX + pad.x + 10, y + pad.y + 8);
    EXPECT_EQ(q->icloud_hidden, std::vector<std::string>{"~/code/far"});
}

TEST_F(Sidebar, TheToolsAndTheSettingsButton) {
    project_with({TabKind::Shell}, "site");
    frames(2);
    // The tools row is centred 52 down; from the right edge inside the 10 margin: open (20),
    // row size (the letter and 10, at least 20), explorer (20), changes (20).
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    const float size_w = std::max(20.0f, theme::text_extent("M", 10.5f).x + 10);
    const float size_x = 214 - 20 - gap - size_w / 2;
    const float tree_x = 214 - 20 - gap - size_w - gap - 10;

    click(size_x, 52);
    EXPECT_EQ(q->rows, app::RowSize::Large);
    click(size_x, 52);
    EXPECT_EQ(q->rows, app::RowSize::Small);
    click(tree_x, 52);
    EXPECT_TRUE(q->show_explorer);
    click(tree_x, 52);
    EXPECT_FALSE(q->show_explorer);
    // "⚙  Settings" in the 32-high strip at the bottom.
    click(30, 900 - 16);
    EXPECT_TRUE(q->settings_open);
    q->settings_open = false;
    frames(1);
    // The hide button at the header's right end.
    click(204, 22);
    EXPECT_TRUE(q->hide_sidebar);
}

TEST_F(Sidebar, ClickingASubAgentRowAsksForItsWindowOnce) {
    app::Project& p = project_with({TabKind::Claude}, "site");
    subagents::SubAgent running, old;
    running.description = "Review retry logic";
    running.running = true;
    running.transcript = "/t/review.jsonl";
    old.description = "Long done";
    old.modified_ms = 0;  // far past: not listed
    old.transcript = "/t/old.jsonl";
    p.tabs[0].subagents = {old, running};
    frames(2);
    const float sp = ImGui::GetStyle().ItemSpacing.y;
    const float y = kListTop + 28 + sp + 22 + sp + 10;
    click(kRowX, y);
    click(kRowX, y);
    ASSERT_EQ(q->subagent_windows.size(), 1u);
    EXPECT_EQ(q->subagent_windows[0].path, "/t/review.jsonl");
}
