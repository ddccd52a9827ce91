// The side panels' 1-px edge lines as the real program paints them, with the explorer shown,
// probed down the columns where the frame lays the edges out.
#include <gtest/gtest.h>

#include <string>

#include "app/panel_layout.h"
#include "support/screenshot_runner.h"
#include "support/temp_home.h"
#include "support/test_window.h"
#include "theme/theme.h"

using namespace testing_support;

// Without a display the test is skipped, not failed.
TEST(PanelEdgesOnScreen, BothSidePanelsShowTheirEdgeLineFromTopToBottom) {
    if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    struct Case {
        int width, height;
        bool board;
    };
    // One window without the board and one smaller window with it, so the edges are checked in
    // both layouts.
    for (const Case& c : {Case{1440, 900, false}, Case{1366, 768, true}}) {
        const std::string what = std::to_string(c.width) + (c.board ? " board" : " grid");
        TempHome home;
        const auto root = home.root() / "shop";
        // Writing a file creates the shop folder that QUILLMESH_DEMO_ROOT points the demo at.
        write_file(root / "README.md", "\n");
        const auto out = home.root() / "edges.png";
        auto env = home.env();
        env["QUILLMESH_SHOT_FRAMES"] = "5";
        env["QUILLMESH_SHOT_SIZE"] = std::to_string(c.width) + "x" + std::to_string(c.height);
        env["QUILLMESH_SEARCH_DEMO"] = "read";  // shows the explorer
        env["QUILLMESH_DEMO_ROOT"] = root.string();
        if (c.board) env["QUILLMESH_BOARD"] = "0.75";
        RunResult r = run_program(QUILLMESH_BINARY, {"--screenshot", out.string()}, env, 90);
        ASSERT_EQ(r.exit_code, 0) << what << ": " << r.err;
        auto img = load_png(out);
        ASSERT_TRUE(img) << what;
        // The width check makes sure the requested size took effect, since the panel rectangles
        // below are computed for c.width.
        ASSERT_EQ(img->width, c.width) << what;

        app::PanelPlaces places;
        places.sidebar = app::kSidebarStart;
        places.explorer = app::kExplorerStart;
        // The rectangles are laid out for the whole window from y 0 with both panels at their
        // starting widths, which is why each probe starts at the top row.
        const app::PanelRects rects = app::panel_rects({0, 0, float(c.width), float(c.height)}, places);
        const theme::Theme t = theme::Theme::of(theme::ThemeName::Dark);
        for (const gui::Rect& panel : {*rects.sidebar, *rects.explorer}) {
            // The last pixel column inside each panel is where its 1-px line sits; more than 99%
            // of that column, from the top down to the panel's bottom, must be the border colour.
            const int x = int(panel.x1) - 1;
            EXPECT_GT(img->share_near(x, 0, x + 1, int(panel.y1), rgba(t.border)), 0.99) << what << " at x " << x;
        }
    }
}
