// The top bar in whole frames: chips chosen, closed and renamed by the pointer, the new-tab
// buttons, the view switch, the sidebar button, and a strip that scrolls in a narrow window.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "app/panel_layout.h"
#include "app/topbar_layout.h"
#include "app/view_switch.h"
#include "bidi/bidi.h"
#include "main/fonts.h"
#include "painters/elide_middle.h"
#include "painters/painters.h"
#include "support/app_frames.h"
#include "theme/paint.h"
#include "theme/theme_name.h"

using app::TabKind;
using app::ViewMode;
using gui::PointerButton;

namespace {

struct Topbar : ::testing::Test, testing_support::AppFrames {
    using AppFrames::AppFrames;

    // The top bar's inside: its panel less the margins.
    gui::Rect area() const {
        gui::Rect bar = q->panel_layout().topbar;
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

    // The chips' strip left of the new-tab buttons, and the rooms of its "‹" and "›" hints.
    gui::Rect strip() {
        return {area().x0, strip_y(), button(2).x0 - ImGui::GetStyle().ItemSpacing.x, strip_y() + app::kTabStripHeight};
    }
    gui::Rect before_room() { return {strip().x0, strip().y0, strip().x0 + app::kScrollHintWidth, strip().y1}; }
    gui::Rect after_room() { return {strip().x1 - app::kScrollHintWidth, strip().y0, strip().x1, strip().y1}; }
    // A hint's mark, in either ink (lit or not).
    bool hint_in(const gui::Rect& room);

    // The current chip as the last frame drew it: its ends, found from its underline (6 px in
    // from each end), and the part of the strip its draw commands let show.
    struct Seen {
        bool found = false;
        float x0 = 1e9f, x1 = -1e9f, clip0 = 0, clip1 = 0;
        bool whole() const { return found && x0 >= clip0 - 0.5f && x1 <= clip1 + 0.5f; }
        bool hidden() const { return found && (x1 <= clip0 || x0 >= clip1); }
    };
    Seen current_chip();
    // A few current titles as a shell sets them, each longer than the last.
    void retitle(std::size_t i, std::string title) { q->projects[0].tabs[i].title = std::move(title); }
    // Whether a frame was asked for since the last one; takes it.
    bool asked() {
        gui::Repaint& repaint = *app.cc.repaint;
        bool frame = repaint.next_frame() != gui::Repaint::Clock::time_point::max();
        repaint.frame_started();
        return frame;
    }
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

bool Topbar::hint_in(const gui::Rect& room) {
    return painted_inside(imgui.draw_data(), room, q->theme().text_dim) > 0 ||
           painted_inside(imgui.draw_data(), room, q->theme().text) > 0;
}

Topbar::Seen Topbar::current_chip() {
    Seen seen;
    const gui::Color ink = q->theme().attention;
    const float right = button(2).x0;  // the primary button is filled with the same colour
    ImDrawData* data = imgui.draw_data();
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.ClipRect.z > right) continue;
            for (unsigned i = 0; i < cmd.ElemCount; ++i) {
                const ImDrawVert& v = list->VtxBuffer[cmd.VtxOffset + list->IdxBuffer[cmd.IdxOffset + i]];
                if (v.col != ink.to_imgui() || v.pos.y < strip_y() || v.pos.y > strip_y() + app::kTabStripHeight)
                    continue;
                seen.found = true;
                seen.x0 = std::min(seen.x0, v.pos.x - 6);
                seen.x1 = std::max(seen.x1, v.pos.x + 6);
                seen.clip0 = cmd.ClipRect.x;
                seen.clip1 = cmd.ClipRect.z;
            }
        }
    }
    return seen;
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
    for (bool grid : {false, true}) {
        q->projects[0].grid = grid;
        frames(2);
        gui::Rect strip{area().x0, strip_y(), button(2).x0 - 2, strip_y() + app::kTabStripHeight};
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

// At the largest text in a small window, long titles are cut further: the current chip, the last,
// shows whole between the hints, "‹" stands for the chips before it, and its × is clear of "›" and
// closes it.
TEST_F(NarrowTopbar, AtTheLargestTextTheCurrentChipShowsWholeAndItsCrossCloses) {
    q->settings.ui_size = 17;
    q->sidebar_width = app::kSidebarMax;  // the strip narrower still
    ImGui::GetIO().DisplaySize = ImVec2(800, 500);
    app::Project& p = project_with(std::vector<TabKind>(4, TabKind::Shell));
    for (std::size_t i = 0; i < 4; ++i) retitle(i, "dev@quill: ~/projects/site/src/app");
    p.active_tab = 3;
    const std::uint64_t last = p.tabs[3].id;
    frames(3);
    const Seen seen = current_chip();
    ASSERT_TRUE(seen.found);
    EXPECT_TRUE(seen.whole()) << seen.x0 << ".." << seen.x1 << " seen through " << seen.clip0 << ".." << seen.clip1;
    EXPECT_LE(seen.x1, after_room().x0);
    EXPECT_TRUE(hint_in(before_room()));

    click(seen.x1 - 12, strip_y() + app::kTabStripHeight / 2);
    ASSERT_EQ(q->projects[0].tabs.size(), 3u);
    EXPECT_EQ(q->find_tab(last), nullptr);
}

// However wide the side panels were made, a window of any size keeps the whole top bar: the
// project's name, a chip in the strip, and every new-tab button whole where it takes clicks. The
// side panels give way to it, and come back as they were chosen when the window grows.
TEST_F(Topbar, WideSidePanelsGiveWayToTheTopBarAndComeBackAsChosen) {
    struct Size {
        float width, height;
    } sizes[] = {{760, 480}, {800, 500}, {1440, 900}};
    struct Setup {
        const char* what;
        bool sidebar, explorer, taskbar;
        theme::ThemeName theme;
    } setups[] = {
        {"both panels at their widest", true, true, false, theme::ThemeName::Dark},
        {"the sidebar at its widest", true, false, false, theme::ThemeName::Dark},
        {"the explorer at its widest", false, true, false, theme::ThemeName::Dark},
        {"both, above the taskbar", true, true, true, theme::ThemeName::Dark},
        {"both, in the retro skin", true, true, false, theme::ThemeName::Doors98},
    };
    q->settings.doors_boot = false;
    project_with({TabKind::Claude});
    for (const Setup& setup : setups) {
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::string(setup.what) + " at " + std::to_string(int(size.width)) + "x" +
                         std::to_string(int(size.height)));
            q->hide_sidebar = !setup.sidebar;
            q->show_explorer = setup.explorer;
            q->sidebar_width = app::kSidebarMax;
            q->explorer_width = app::kExplorerMax;
            q->settings.taskbar = setup.taskbar;
            q->settings.theme = setup.theme;
            // The skin's own interface font, as the window installs it.
            entry::load_fonts_for(imgui.context(), setup.theme == theme::ThemeName::Doors98, "Default", "Default");
            q->projects[0].tabs.resize(1);
            q->projects[0].active_tab = 0;
            ImGui::GetIO().DisplaySize = ImVec2(size.width, size.height);
            frames(2);
            const gui::Rect bar = q->panel_layout().topbar;

            // The project's name, before the view switch.
            const gui::Rect name{bar.x0, area().y0, area().x1 - app::view_switch_width(),
                                 area().y0 + app::kProjectRowHeight};
            EXPECT_GT(painted_inside(imgui.draw_data(), name, q->theme().text), 0);
            // The chip, its status dot and its close cross.
            const gui::Rect chips{bar.x0, strip_y(), button(2).x0, strip_y() + app::kTabStripHeight};
            EXPECT_GT(painted_inside(imgui.draw_data(), chips, q->theme().yellow), 0);
            EXPECT_GT(painted_inside(imgui.draw_data(), app::chip_close_box(chip(0)), q->theme().text_dim), 0);
            // "Claude" takes a click at its left end.
            click(button(2).x0 + 3, centre(button(2)).y);
            ASSERT_EQ(q->projects[0].tabs.size(), 2u);
            EXPECT_EQ(q->projects[0].tabs[1].kind, TabKind::Claude);

            // The widths chosen are kept, and drawn once there is room again.
            ImGui::GetIO().DisplaySize = ImVec2(1600, 1000);
            frames(2);
            const app::PanelRects grown = q->panel_layout();
            EXPECT_EQ(q->sidebar_width, app::kSidebarMax);
            EXPECT_EQ(q->explorer_width, app::kExplorerMax);
            if (setup.sidebar) {
                EXPECT_EQ(grown.sidebar->width(), app::kSidebarMax);
            }
            if (setup.explorer) {
                EXPECT_EQ(grown.explorer->width(), app::kExplorerMax);
            }
        }
    }
}

// The sidebar's edge, dragged while a narrow window draws the sidebar narrower than it was made,
// moves from where it is drawn, with the pointer; a press that does not move keeps the width
// that was chosen.
TEST_F(Topbar, TheSidebarsEdgeDraggedInANarrowWindowFollowsThePointer) {
    project_with({TabKind::Claude});
    q->show_explorer = true;
    q->sidebar_width = app::kSidebarMax;
    ImGui::GetIO().DisplaySize = ImVec2(800, 500);
    frames(2);
    const float drawn = q->panel_layout().sidebar->x1;
    ASSERT_LT(drawn, app::kSidebarMax);
    const float y = 300, grip = drawn - 1;  // on the edge, inside the sidebar

    click(grip, y);
    EXPECT_EQ(q->sidebar_width, app::kSidebarMax);
    EXPECT_EQ(q->panel_layout().sidebar->x1, drawn);

    imgui.push(gui::Event::pointer_moved(grip, y));
    imgui.push(gui::Event::pointer_button(PointerButton::Primary, true, grip, y));
    frames(2);
    for (float by : {-40.0f, -100.0f}) {
        imgui.push(gui::Event::pointer_moved(grip + by, y));
        frames(2);
        EXPECT_EQ(q->panel_layout().sidebar->x1, drawn + by);
    }
    imgui.push(gui::Event::pointer_button(PointerButton::Primary, false, grip - 100, y));
    frames(2);
    EXPECT_EQ(q->sidebar_width, drawn - 100);
    // The explorer had given way to the wider sidebar, and takes the room back.
    EXPECT_EQ(q->panel_layout().explorer->width(), app::kExplorerStart);
}

// The newest tab's title grows once it is current (a shell sets it): the very next frame shows the
// chip whole, with no input, and so do the ones after it; the row's end is reached, so no "›".
TEST_F(Topbar, ACurrentChipWhoseTitleGrowsComesWholeIntoViewWithoutInput) {
    app::Project& p = project_with(std::vector<TabKind>(16, TabKind::Shell));
    p.active_tab = 15;
    frames(2);
    ASSERT_TRUE(current_chip().whole());
    EXPECT_TRUE(hint_in(before_room()));
    EXPECT_FALSE(hint_in(after_room()));

    for (const char* title : {"dev@quill: ~", "dev@quill: ~/projects/site", "dev@quill: ~/projects/site/src/app"}) {
        retitle(15, title);
        frames(1);
        EXPECT_TRUE(current_chip().whole()) << title;
        frames(3);
        EXPECT_TRUE(current_chip().whole()) << title;
        EXPECT_FALSE(hint_in(after_room())) << title;
        EXPECT_TRUE(hint_in(before_room())) << title;
    }
}

// The same for a chip in the middle of the row, cut at the strip's right edge by its new title.
TEST_F(Topbar, AChipInTheMiddleCutByItsLongerTitleComesWholeIntoView) {
    project_with(std::vector<TabKind>(24, TabKind::Shell));
    frames(2);
    // Chosen one after another from the left, the first chip that was out of view on the right
    // comes in at the strip's right edge.
    std::size_t i = 1;
    for (; i < 20; ++i) {
        q->projects[0].active_tab = i;
        frames(2);
        ASSERT_TRUE(current_chip().whole()) << i;
        if (current_chip().x1 > current_chip().clip1 - 1) break;
    }
    ASSERT_LT(i, 20u);
    const Seen shown = current_chip();

    retitle(i, "dev@quill: ~/projects/site/src");
    frames(1);
    const Seen grown = current_chip();
    EXPECT_TRUE(grown.whole());
    EXPECT_GT(grown.x1 - grown.x0, shown.x1 - shown.x0 + 40);
    EXPECT_TRUE(hint_in(after_room()));  // more tabs to the right
}

// After the wheel the hints say what is really out of view, in the same frame; the current chip
// scrolled away by the wheel stays away until something about it changes.
TEST_F(Topbar, TheWheelScrollsFreelyAndTheHintsFollowItAtOnce) {
    app::Project& p = project_with(std::vector<TabKind>(16, TabKind::Shell));
    p.active_tab = 15;
    frames(2);
    retitle(15, "dev@quill: ~/projects/site");
    frames(2);
    ASSERT_TRUE(current_chip().whole());
    const ImVec2 on = centre(strip());

    imgui.push(gui::Event::pointer_moved(on.x, on.y));
    imgui.push(gui::Event::scroll(0, -1));  // one notch further right: already at the end
    frames(1);
    EXPECT_TRUE(current_chip().whole());
    EXPECT_FALSE(hint_in(after_room()));

    imgui.push(gui::Event::scroll(0, 1));  // one notch left: the chip's end goes out of view
    frames(1);
    EXPECT_FALSE(current_chip().whole());
    EXPECT_TRUE(hint_in(after_room()));
    imgui.push(gui::Event::scroll(0, -1));  // and back: the row's end, no "›" left behind
    frames(1);
    EXPECT_TRUE(current_chip().whole());
    EXPECT_FALSE(hint_in(after_room()));

    for (int i = 0; i < 40; ++i) imgui.push(gui::Event::scroll(0, 5));
    frames(2);
    EXPECT_TRUE(current_chip().hidden());
    EXPECT_FALSE(hint_in(before_room()));
    frames(5);
    EXPECT_TRUE(current_chip().hidden()) << "the strip does not pull the chip back by itself";

    retitle(15, "dev@quill: ~/projects/site/src/app");
    frames(1);
    EXPECT_TRUE(current_chip().whole()) << "a change to the current chip brings it back";
}

// A tab closed at the end shortens the row: the scroll is clamped at once, and no "›" stays.
TEST_F(Topbar, AShorterRowKeepsNoScrollPastItsEnd) {
    app::Project& p = project_with(std::vector<TabKind>(16, TabKind::Shell));
    p.active_tab = 14;
    frames(2);
    const ImVec2 on = centre(strip());
    imgui.push(gui::Event::pointer_moved(on.x, on.y));
    for (int i = 0; i < 40; ++i) imgui.push(gui::Event::scroll(0, -5));
    frames(2);
    ASSERT_FALSE(hint_in(after_room()));
    const float end_x1 = current_chip().x1;
    q->projects[0].tabs.pop_back();
    frames(1);
    EXPECT_FALSE(hint_in(after_room()));
    EXPECT_TRUE(hint_in(before_room()));
    EXPECT_TRUE(current_chip().whole());
    EXPECT_NEAR(current_chip().x1, current_chip().clip1, 1.0f) << "the row's new end at the strip's right edge";
    EXPECT_GT(current_chip().x1, end_x1 + 40) << "the chips moved right by the closed one's width";
}

// "›" and "‹" are buttons: each click scrolls about one chip that way, the pointing hand shows
// over them and they light up; at the row's start the "‹" is gone.
TEST_F(Topbar, TheHintsScrollAboutOneChipWhenClicked) {
    app::Project& p = project_with(std::vector<TabKind>(20, TabKind::Shell));
    p.active_tab = 0;
    frames(2);
    const Seen start = current_chip();
    ASSERT_TRUE(start.whole());
    const float chip = start.x1 - start.x0 + ImGui::GetStyle().ItemSpacing.x;
    ASSERT_FALSE(hint_in(before_room()));
    ASSERT_TRUE(hint_in(after_room()));

    click_at(centre(after_room()));
    const float moved = start.x0 - current_chip().x0;
    EXPECT_GE(moved, 0.5f * chip);
    EXPECT_LE(moved, 1.6f * chip);
    EXPECT_TRUE(hint_in(before_room()));
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
    EXPECT_GT(painted_inside(imgui.draw_data(), after_room(), q->theme().hover), 0) << "lit while hovered";
    EXPECT_EQ(q->projects[0].active_tab, 0u) << "a hint chooses no tab";

    click_at(centre(after_room()));
    const float twice = start.x0 - current_chip().x0;
    EXPECT_GE(twice - moved, 0.5f * chip);
    EXPECT_LE(twice - moved, 1.6f * chip);

    // Back to the start, about a chip a click.
    for (int i = 0; i < 4 && hint_in(before_room()); ++i) {
        const float was = current_chip().x0;
        click_at(centre(before_room()));
        EXPECT_GT(current_chip().x0 - was, 0) << i;
        EXPECT_LE(current_chip().x0 - was, 1.6f * chip) << i;
    }
    EXPECT_NEAR(current_chip().x0, start.x0, 0.5f);
    EXPECT_FALSE(hint_in(before_room()));
    EXPECT_NE(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand) << "the hint went away under the pointer";
}

TEST_F(Topbar, ChipsThatFitShowNoHints) {
    project_with({TabKind::Claude, TabKind::Shell, TabKind::Codex});
    frames(2);
    EXPECT_FALSE(hint_in(before_room()));
    EXPECT_FALSE(hint_in(after_room()));
    const ImVec2 on = centre(strip());
    imgui.push(gui::Event::pointer_moved(on.x, on.y));
    imgui.push(gui::Event::scroll(0, -3));
    frames(2);
    EXPECT_TRUE(current_chip().whole());
    EXPECT_NEAR(current_chip().x0, area().x0, 0.5f) << "nothing to scroll";
    click_at(centre(after_room()));
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Arrow);
}

// The strip draws what it settled in the frame that settled it: a title that grows asks for one
// frame (the housekeeping sees the title), and neither it nor the wheel leaves frames asked for.
struct LiveTopbar : Topbar {
    LiveTopbar() : Topbar(false) {}
};

TEST_F(LiveTopbar, TheStripAsksForNoFrameOfItsOwn) {
    app::Project& p = project_with(std::vector<TabKind>(16, TabKind::Shell));
    p.active_tab = 15;
    frames(2);
    asked();
    q->housekeeping();
    EXPECT_FALSE(asked());

    retitle(15, "dev@quill: ~/projects/site/src/app");
    q->housekeeping();
    EXPECT_TRUE(asked()) << "the new title shows";
    frames(1);
    EXPECT_TRUE(current_chip().whole());
    EXPECT_FALSE(asked()) << "the chip came into view in that frame: nothing more to draw";
    q->housekeeping();
    EXPECT_FALSE(asked());

    const ImVec2 on = centre(strip());
    imgui.push(gui::Event::pointer_moved(on.x, on.y));
    imgui.push(gui::Event::scroll(0, 2));
    frames(1);
    EXPECT_FALSE(current_chip().whole());
    asked();
    frames(1);
    q->housekeeping();
    EXPECT_FALSE(asked()) << "idle after the wheel";
    EXPECT_FALSE(current_chip().whole()) << "and the chip left where the wheel put it";
}

// A click on a chip cut at the strip's edge makes it current after the strip was drawn: the strip
// asks for the frame that brings it whole into view.
TEST_F(LiveTopbar, AChipClickedWhereItIsCutComesWholeIntoView) {
    project_with(std::vector<TabKind>(16, TabKind::Shell));
    frames(2);
    // At the row's start the chips begin after the "‹" room; the first one past the "›" room is cut.
    const float edge = strip().x1 - app::kScrollHintWidth;
    std::size_t cut = 0;
    while (chip(cut).x1 + app::kScrollHintWidth <= edge) ++cut;
    const float x = chip(cut).x0 + app::kScrollHintWidth + 4, y = centre(strip()).y;  // left of its close box
    ASSERT_LT(x, edge);
    imgui.push(gui::Event::pointer_moved(x, y));
    imgui.push(gui::Event::pointer_button(PointerButton::Primary, true, x, y));
    imgui.push(gui::Event::pointer_button(PointerButton::Primary, false, x, y));
    for (int i = 0; i < 5 && q->projects[0].active_tab == 0; ++i) {
        asked();
        frames(1);
    }
    ASSERT_EQ(q->projects[0].active_tab, cut);
    EXPECT_TRUE(asked()) << "the frame that shows the chip current";
    frames(1);
    EXPECT_TRUE(current_chip().whole());
    EXPECT_NEAR(current_chip().x1, current_chip().clip1, 1.0f);
    EXPECT_TRUE(hint_in(after_room()));
    asked();
    frames(1);
    EXPECT_FALSE(asked());
}
