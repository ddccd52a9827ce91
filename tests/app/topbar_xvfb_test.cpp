// The top bar of the demo scene as the real program paints it, probed at the places its layout
// gives: the rows' height, the view switch's segments, the new-tab buttons and a chip's status dot.
#include <gtest/gtest.h>

#include <vector>

#include "app/panel_layout.h"
#include "app/topbar_layout.h"
#include "app/view_switch.h"
#include "painters/painters.h"
#include "support/headless_imgui.h"
#include "support/screenshot_runner.h"
#include "support/temp_home.h"
#include "support/test_window.h"
#include "theme/paint.h"
#include "theme/theme.h"

using namespace testing_support;

namespace {

// A 10 × 8 patch left of a control's icon or plus sign, where only its fill shows.
struct Patch {
    const char* what;
    int x0, y0;
    gui::Color color;
};

// Widths measured with the fonts the program draws with.
struct Measured {
    std::vector<float> segments;  // Tabs, Grid, Board
    std::vector<float> buttons;   // Terminal, Codex, Claude
    float view_switch = 0;
};

Measured measure() {
    HeadlessImGui imgui;
    Measured m;
    // The first frame asks for the sizes; they are baked before the next.
    imgui.frames(2, [&](gui::FrameInput&) {
        m = {};
        for (const char* label : {"Tabs", "Grid", "Board"})
            m.segments.push_back(theme::text_extent(label, 12.5f).x + 40);
        for (const char* label : {"Terminal", "Codex", "Claude"}) m.buttons.push_back(app::toolbar_button_width(label));
        m.view_switch = app::view_switch_width();
    });
    return m;
}

}  // namespace

TEST(TopbarOnScreen, TheDemoScenesTopBar) {
    if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    TempHome home;
    auto out = home.root() / "topbar.png";
    auto env = home.env();
    env["QUILLMESH_SHOT_FRAMES"] = "5";
    RunResult r = run_program(QUILLMESH_BINARY, {"--screenshot", out.string()}, env, 90);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto img = load_png(out);
    ASSERT_TRUE(img);

    const theme::Theme t = theme::Theme::of(theme::ThemeName::Dark);
    const Measured m = measure();
    app::PanelPlaces places;
    places.sidebar = 224.0f;
    places.topbar_row = app::topbar_row_height(true);
    const gui::Rect bar = app::panel_rects({0, 0, 1440, 900}, places).topbar;
    const float right = bar.x1 - app::kTopbarMarginRight;
    const float row_y = bar.y0 + app::kTopbarMarginTop;
    const float strip_y = row_y + app::kProjectRowHeight + app::kTopbarRowGap;
    ASSERT_EQ(bar.y1, 66);

    // The two rows and nothing more: the bar's bottom border, then the central area.
    EXPECT_GT(img->share_near(700, 65, 1100, 66, rgba(t.border)), 0.99);
    EXPECT_GT(img->share_near(700, 66, 1100, 73, rgba(t.bg)), 0.99);
    EXPECT_GT(img->share_near(700, int(row_y), 1000, int(strip_y), rgba(t.panel)), 0.99);

    float seg_x = right - m.view_switch + 2;
    std::vector<float> seg_left;
    for (float w : m.segments) seg_left.push_back(seg_x), seg_x += w;
    float button_x = right;
    std::vector<float> button_left;
    for (float w : m.buttons) button_left.push_back(button_x -= w), button_x -= 6;

    const int seg_top = int(row_y) + 9, button_top = int(strip_y) + 10;
    const Patch patches[] = {
        {"the demo's grid is the current view", int(seg_left[1]) + 2, seg_top, t.hover},
        {"Tabs sits on the control's own fill", int(seg_left[0]) + 2, seg_top, t.bg.lerp_to(t.panel, 0.4f)},
        {"Board sits on the control's own fill", int(seg_left[2]) + 2, seg_top, t.bg.lerp_to(t.panel, 0.4f)},
        {"Claude is the primary button", int(button_left[2]) + 2, button_top, t.attention},
        {"Codex is a plain button", int(button_left[1]) + 2, button_top, t.surface},
        {"Terminal is a plain button", int(button_left[0]) + 2, button_top, t.surface},
    };
    for (const Patch& p : patches)
        EXPECT_GT(img->share_near(p.x0, p.y0, p.x0 + 6, p.y0 + 8, rgba(p.color)), 0.95) << p.what;

    // The first chip's dot: its first agent is working.
    int dot_x = int(bar.x0 + app::kTopbarMarginLeft + 12), dot_y = int(strip_y + app::kTabStripHeight / 2);
    EXPECT_GT(img->share_near(dot_x - 1, dot_y - 1, dot_x + 1, dot_y + 1, rgba(t.working), 12), 0.99);
}
