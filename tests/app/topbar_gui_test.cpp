// The top bar in whole frames: chips chosen, closed and renamed by the pointer, the new-tab
// buttons, the view switch, the sidebar button, and a strip that scrolls in a narrow window.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "app/panel_layout.h"
#include "app/topbar_layout.h"
#include "app/view_switch.h"
#include "bidi/bidi.h"
#include "painters/elide_middle.h"
#include "painters/painters.h"
#include "support/app_frames.h"
#include "theme/paint.h"

using app::TabKind;
using app::ViewMode;
using gui::PointerButton;

namespace {

struct Topbar : ::testing::Test, testing_support::AppFrames {
    using AppFrames::AppFrames;

    // The top bar's inside: its panel less the margins.
    gui::Rect area() const {
        app::PanelPlaces places;
        if (!q->hide_sidebar) places.sidebar = q->sidebar_width;
        if (q->show_explorer) places.explorer = q->explorer_width;
        places.topbar_row = app::topbar_row_height(true);
        ImVec2 size = ImGui::GetIO().DisplaySize;
        gui::Rect bar = app::panel_rects({0, 0, size.x, size.y}, places).topbar;
        return {bar.x0 + app::kTopbarMarginLeft, bar.y0 + app::kTopbarMarginTop, bar.x1 - app::kTopbarMarginRight,
                bar.y1};
    }
    float strip_y() const { return area().y0 + app::kProjectRowHeight + app::kTopbarRowGap; }

    // Chips sit side by side from the strip's left end, each its title at 12.5 plus 44 wide.
    gui::Rect chip(std::size_t i) {
        float x = area().x0;
        const app::Project& p = q->projects[q->active];
        for (std::size_t k = 0;; ++k) {
            std::string title = app::elide_middle(bidi::display_string(p.tabs[k].display_title()), 26);
            float w = theme::text_extent(title, 12.5f).x + 44;
            if (k == i) return {x, strip_y(), x + w, strip_y() + app::kTabStripHeight};
            x += w + ImGui::GetStyle().ItemSpacing.x;
        }
    }
    // The new-tab buttons from the right end: Terminal, Codex, Claude.
    gui::Rect button(int from_right) {
        const char* labels[] = {"Terminal", "Codex", "Claude"};
        float x = area().x1;
        for (int k = 0;; ++k) {
            float w = app::toolbar_button_width(labels[k]);
            if (k == from_right) return {x - w, strip_y() + 1, x, strip_y() + 27};
            x -= w + ImGui::GetStyle().ItemSpacing.x;
        }
    }
    ImVec2 segment_centre(ViewMode mode) {
        const char* labels[] = {"Tabs", "Grid", "Board"};
        float x = area().x1 - app::view_switch_width() + 2;
        for (int k = 0;; ++k) {
            float w = theme::text_extent(labels[k], 12.5f).x + 40;
            if (k == int(mode)) return {x + w / 2, area().y0 + app::kProjectRowHeight / 2};
            x += w;
        }
    }
    void click_at(ImVec2 p, PointerButton b = PointerButton::Primary) { click(p.x, p.y, b); }
};

ImVec2 centre(const gui::Rect& r) { return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}; }

// Vertices of this colour inside r that their command's clip rectangle lets show.
int painted_inside(ImDrawData* data, const gui::Rect& r, gui::Color color) {
    auto in = [](ImVec2 p, float x0, float y0, float x1, float y1) {
        return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
    };
    int n = 0;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer)
            for (unsigned i = 0; i < cmd.ElemCount; ++i) {
                const ImDrawVert& v = list->VtxBuffer[cmd.VtxOffset + list->IdxBuffer[cmd.IdxOffset + i]];
                const ImVec4& c = cmd.ClipRect;
                n += v.col == color.to_imgui() && in(v.pos, r.x0, r.y0, r.x1, r.y1) && in(v.pos, c.x, c.y, c.z, c.w);
            }
    }
    return n;
}

// The furthest right any draw command may show vertices of this colour.
// Only shapes above `below_y` count: the panes further down have status dots too.
float clip_right_of(ImDrawData* data, gui::Color color, float below_y) {
    float right = -1;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer)
            for (unsigned i = 0; i < cmd.ElemCount; ++i) {
                const ImDrawVert& v = list->VtxBuffer[cmd.VtxOffset + list->IdxBuffer[cmd.IdxOffset + i]];
                if (v.col == color.to_imgui() && v.pos.y < below_y) right = std::max(right, cmd.ClipRect.z);
            }
    }
    return right;
}

}  // namespace

TEST_F(Topbar, AClickChoosesAChipAndItsCloseBoxClosesWithoutChoosing) {
    app::Project& p = project_with({TabKind::Claude, TabKind::Claude, TabKind::Shell});
    std::uint64_t second = p.tabs[1].id, third = p.tabs[2].id;
    q->maximized = p.tabs[0].id;
    frames(2);

    gui::Rect c1 = chip(1);
    click(c1.x0 + 16, centre(c1).y);
    EXPECT_EQ(q->projects[0].active_tab, 1u);
    EXPECT_EQ(q->focus_request, second);
    EXPECT_FALSE(q->maximized);

    gui::Rect box = app::chip_close_box(chip(2));
    click(box.x0, box.y1);  // the box's corner counts
    ASSERT_EQ(q->projects[0].tabs.size(), 2u);
    EXPECT_EQ(q->projects[0].tabs[1].id, second);
    EXPECT_EQ(q->focus_request, second);
    EXPECT_EQ(q->find_tab(third), nullptr);
}

TEST_F(Topbar, AMiddleClickAnywhereOnAChipClosesIt) {
    app::Project& p = project_with({TabKind::Claude, TabKind::Codex});
    std::uint64_t codex = p.tabs[1].id;
    frames(2);
    click_at(centre(chip(0)), PointerButton::Middle);
    ASSERT_EQ(q->projects[0].tabs.size(), 1u);
    EXPECT_EQ(q->projects[0].tabs[0].id, codex);
}

TEST_F(Topbar, ADoubleClickChoosesTheChipAndStartsRenamingIt) {
    project_with({TabKind::Claude, TabKind::Claude});
    frames(2);
    ImVec2 at = centre(chip(1));
    at.x -= 10;
    imgui.push(gui::Event::pointer_moved(at.x, at.y));
    for (int i = 0; i < 2; ++i) {  // four frames apart, well within the double-click time
        imgui.push(gui::Event::pointer_button(PointerButton::Primary, true, at.x, at.y));
        imgui.push(gui::Event::pointer_button(PointerButton::Primary, false, at.x, at.y));
        frames(2);
    }
    const app::Project& p = q->projects[0];
    EXPECT_EQ(p.active_tab, 1u);
    EXPECT_EQ(p.tabs[1].rename, p.tabs[1].display_title());
    EXPECT_FALSE(p.tabs[0].rename);
}

TEST_F(Topbar, OnlyTheCurrentChipIsUnderlinedAndNoneInTheGrid) {
    project_with({TabKind::Claude, TabKind::Claude});
    gui::Rect strip{area().x0, strip_y(), button(2).x0 - 2, strip_y() + app::kTabStripHeight};
    for (bool grid : {false, true}) {
        q->projects[0].grid = grid;
        frames(2);
        gui::Rect c0 = chip(0);
        gui::Rect underline{c0.x0 + 5, c0.y1 - 3, c0.x1 - 5, c0.y1 + 1};
        EXPECT_EQ(painted_inside(imgui.draw_data(), underline, q->theme().attention) > 0, !grid) << grid;
        EXPECT_EQ(painted_inside(imgui.draw_data(), strip, q->theme().attention) > 0, !grid) << grid;
    }
}

TEST_F(Topbar, TheNewTabButtonsOpenTheirKind) {
    project_with({});
    frames(2);
    TabKind kinds[] = {TabKind::Shell, TabKind::Codex, TabKind::Claude};
    for (int i = 0; i < 3; ++i) {
        click_at(centre(button(i)));
        ASSERT_EQ(q->projects[0].tabs.size(), std::size_t(i + 1));
        EXPECT_EQ(q->projects[0].tabs.back().kind, kinds[i]);
        EXPECT_EQ(q->projects[0].active_tab, std::size_t(i));
    }
}

TEST_F(Topbar, TheViewSwitchSetsTheModeAndIgnoresTheCurrentOne) {
    app::Project& p = project_with({TabKind::Claude, TabKind::Claude});
    q->maximized = p.tabs[1].id;
    frames(2);
    click_at(segment_centre(ViewMode::Board));
    EXPECT_TRUE(q->projects[0].canvas);
    EXPECT_FALSE(q->projects[0].grid);
    EXPECT_FALSE(q->maximized);

    click_at(segment_centre(ViewMode::Grid));
    EXPECT_FALSE(q->projects[0].canvas);
    EXPECT_TRUE(q->projects[0].grid);

    q->maximized = q->projects[0].tabs[0].id;
    click_at(segment_centre(ViewMode::Grid));
    EXPECT_TRUE(q->projects[0].grid);
    EXPECT_TRUE(q->maximized);  // a click on the current segment changes nothing

    click_at(segment_centre(ViewMode::Tabs));
    EXPECT_FALSE(q->projects[0].grid);
    EXPECT_FALSE(q->projects[0].canvas);
}

TEST_F(Topbar, TheArrowBringsAHiddenSidebarBackWithOrWithoutAProject) {
    for (bool with_project : {false, true}) {
        if (with_project) project_with({TabKind::Claude});
        q->hide_sidebar = true;
        frames(2);
        float row = with_project ? app::kProjectRowHeight : app::topbar_row_height(false);
        click(app::kTopbarMarginLeft + 8, app::kTopbarMarginTop + row / 2);
        EXPECT_FALSE(q->hide_sidebar) << with_project;
    }
}

struct NarrowTopbar : Topbar {
    NarrowTopbar() : Topbar(true, 760, 480) {}
};

TEST_F(NarrowTopbar, ManyChipsScrollSidewaysAndNeverCoverTheButtons) {
    q->sidebar_width = 360;
    project_with(std::vector<TabKind>(20, TabKind::Claude));
    frames(2);
    gui::Rect buttons{button(2).x0, strip_y(), area().x1, strip_y() + app::kTabStripHeight};
    gui::Rect strip{area().x0, strip_y(), buttons.x0 - ImGui::GetStyle().ItemSpacing.x, buttons.y1};
    ASSERT_GT(strip.width(), 0);
    EXPECT_LE(clip_right_of(imgui.draw_data(), q->theme().yellow, strip.y1), strip.x1);  // the chips' status dots

    // The chips out of view leave a "‹" or "›" in the room kept at the edge they went past,
    // where no chip is drawn.
    const gui::Rect left_edge{strip.x0, strip.y0, strip.x0 + app::kScrollHintWidth, strip.y1};
    const gui::Rect right_edge{strip.x1 - app::kScrollHintWidth, strip.y0, strip.x1, strip.y1};
    const gui::Color ink = q->theme().text_dim;
    EXPECT_EQ(painted_inside(imgui.draw_data(), left_edge, ink), 0);
    EXPECT_GT(painted_inside(imgui.draw_data(), right_edge, ink), 0);
    EXPECT_EQ(painted_inside(imgui.draw_data(), right_edge, q->theme().yellow), 0);

    imgui.push(gui::Event::pointer_moved(strip.x0 + 20, strip.y0 + 10));
    for (int i = 0; i < 40; ++i) imgui.push(gui::Event::scroll(0, -5));
    frames(3);
    EXPECT_GT(painted_inside(imgui.draw_data(), left_edge, ink), 0);
    EXPECT_EQ(painted_inside(imgui.draw_data(), right_edge, ink), 0);
    click(strip.x1 - app::kScrollHintWidth - 40, strip.y0 + 14);  // the last chip, now at the strip's right end
    EXPECT_EQ(q->projects[0].active_tab, 19u);

    click_at(centre(button(0)));  // the Terminal button still takes its clicks
    EXPECT_EQ(q->projects[0].tabs.back().kind, TabKind::Shell);
}

TEST_F(NarrowTopbar, WithoutRoomForChipsTheStripIsLeftOutAndTheButtonsStillWork) {
    q->sidebar_width = 360;
    q->show_explorer = true;
    project_with({TabKind::Claude, TabKind::Claude});
    q->projects[0].branch = "main";
    // 200 px of top bar, then none at all: the side panels take the whole window.
    for (float explorer : {200.0f, 420.0f}) {
        q->explorer_width = explorer;
        frames(2);
        gui::Rect bar{area().x0 - app::kTopbarMarginLeft, 0, 760, area().y1};
        EXPECT_EQ(painted_inside(imgui.draw_data(), bar, q->theme().yellow), 0) << explorer;
    }
    q->explorer_width = 200;
    frames(2);
    click_at(centre(button(0)));
    ASSERT_EQ(q->projects[0].tabs.size(), 3u);
    EXPECT_EQ(q->projects[0].tabs.back().kind, TabKind::Shell);
}
