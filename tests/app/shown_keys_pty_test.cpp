// Keys and tab commands reach only a tab on screen. On an empty project's page and on a closed
// project's page nothing is typed into, closed, renamed, forked or made big in a tab that is not
// shown; a tab made or chosen by keyboard takes the keys from the field that held them.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "app/palette_command.h"
#include "app/sidebar_model.h"
#include "support/app_frames.h"

namespace {

using app::TabKind;

const gui::Modifiers kSuper{.super = true};
const gui::Modifiers kShiftSuper{.shift = true, .super = true};

// "site" with two real shells, the second shown and holding the keys, and "empty" with no tab.
struct ShownKeys {
    testing_support::AppFrames f{false};
    std::map<std::uint64_t, std::string> typed;  // what reached each tab's shell

    ShownKeys() {
        app::Project& site = f.project_with({TabKind::Shell, TabKind::Shell}, "site");
        for (app::Tab& tab : site.tabs) tab.terminal.reset();  // started by the frame, as at a start
        site.active_tab = 1;
        f.q->focus_request = site.tabs[1].id;
        f.project_with({}, "empty");
        for (const app::Project& p : f.q->projects) std::filesystem::create_directories(p.path);
        f.q->active = 0;
        f.frames(3);
        for (app::Tab& tab : site_tabs()) observe(tab);
    }
    std::vector<app::Tab>& site_tabs() { return f.q->projects[0].tabs; }
    void observe(app::Tab& tab) {
        EXPECT_TRUE(tab.terminal && tab.terminal->has_process());
        if (tab.terminal)
            tab.terminal->set_input_observer([this, id = tab.id](std::string_view bytes) { typed[id] += bytes; });
    }
    void type(const std::string& text) {
        f.imgui.push(gui::Event::text_event(text));
        f.frames(2);
    }
    // Typing, then every key aimed at the current tab.
    void every_key() {
        type("x");
        f.key(GLFW_KEY_W, kSuper, U'w');
        f.key(GLFW_KEY_F2, {});
        type("y");
        f.key(GLFW_KEY_D, kSuper, U'd');
        f.key(GLFW_KEY_2, kShiftSuper, U'2');
        f.key(GLFW_KEY_E, kSuper, U'e');
        f.key(GLFW_KEY_W, kSuper, U'w');
    }
    // Nothing of it reached a tab of "site".
    void site_untouched(const std::string& how) {
        ASSERT_EQ(site_tabs().size(), 2u) << how;
        for (const app::Tab& tab : site_tabs()) {
            EXPECT_EQ(typed[tab.id], "") << how;
            EXPECT_FALSE(tab.rename) << how;
            EXPECT_FALSE(tab.compose) << how;
        }
        EXPECT_FALSE(f.q->notice) << how;  // a fork of a shell tab would say it cannot
        EXPECT_FALSE(f.q->maximized) << how;
    }
};

TEST(ShownKeys, OnAnEmptyProjectsPageNoKeyReachesTheTabShownBefore) {
    struct Case {
        const char* how;
        std::function<void(app::Quillmesh&)> go;  // from "site" to "empty"
    } cases[] = {
        {"Ctrl+2", nullptr},
        {"a click on its row",
         [](app::Quillmesh& q) {
             app::SidebarRequests r;
             r.select_project = 1;
             q.run_sidebar_requests(r);
         }},
        {"the palette's Project: empty",
         [](app::Quillmesh& q) {
             app::Actions actions;
             q.run_command(app::Cmd::GoToProject{1}, actions);
         }},
        {"its folder opened again", [](app::Quillmesh& q) { q.add_project(q.projects[1].path); }},
    };
    for (const auto& c : cases) {
        ShownKeys rig;
        const std::uint64_t shown = rig.site_tabs()[1].id;
        if (c.go)
            c.go(*rig.f.q);
        else
            rig.f.key(GLFW_KEY_2, {.ctrl = true}, U'2');
        rig.f.frames(2);
        ASSERT_EQ(rig.f.q->active, 1u) << c.how;
        EXPECT_FALSE(rig.f.q->focus_request) << c.how;
        rig.every_key();
        rig.site_untouched(c.how);

        // Back on "site", the keys are where they were.
        rig.f.key(GLFW_KEY_1, {.ctrl = true}, U'1');
        rig.type("z");
        EXPECT_EQ(rig.typed[shown], "z") << c.how;
    }
}

TEST(ShownKeys, OnAClosedProjectsPageSuperWClosesNoneOfItsTabs) {
    ShownKeys rig;
    rig.f.q->close_project(0);  // "Close project" in its dialog: the tabs stay, stopped
    rig.f.frames(2);
    for (int i = 0; i < 3; ++i) rig.f.key(GLFW_KEY_W, kSuper, U'w');
    rig.f.key(GLFW_KEY_F2, {});
    ASSERT_EQ(rig.site_tabs().size(), 2u);
    for (const app::Tab& tab : rig.site_tabs()) EXPECT_FALSE(tab.rename);
}

TEST(ShownKeys, ATerminalMadeWhileTheFinderHoldsTheKeysTakesThem) {
    ShownKeys rig;
    rig.f.key(GLFW_KEY_P, kSuper, U'p');
    rig.f.frames();
    ASSERT_TRUE(rig.f.q->explorer.search_active);
    rig.f.key(GLFW_KEY_T, kShiftSuper, U't');
    rig.f.frames(2);
    ASSERT_EQ(rig.site_tabs().size(), 3u);
    app::Tab& made = rig.site_tabs().back();
    rig.observe(made);
    rig.type("ls");
    EXPECT_EQ(rig.typed[made.id], "ls");
    EXPECT_EQ(rig.f.q->explorer.query, "");
    EXPECT_FALSE(rig.f.q->explorer.search_active);
}

// A grid pane's big button on a pane that did not hold the keys: the big pane takes them.
TEST(ShownKeys, TheKeysFollowAPaneMadeBig) {
    ShownKeys rig;
    rig.f.q->projects[0].grid = true;
    rig.f.frames(2);
    const std::uint64_t first = rig.site_tabs()[0].id, second = rig.site_tabs()[1].id;
    app::Actions big{app::Action::ToggleBig{first}};
    rig.f.q->run_actions(big);
    rig.f.frames(2);
    rig.type("a");
    EXPECT_EQ(rig.typed[first], "a");
    EXPECT_EQ(rig.typed[second], "");
}

}  // namespace
