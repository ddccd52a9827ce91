// The finder in the real program: screenshot mode with a search in a small project folder,
// probed inside the explorer panel where the frame lays it out.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/panel_layout.h"
#include "support/screenshot_runner.h"
#include "support/temp_home.h"
#include "support/test_window.h"
#include "theme/theme.h"

using namespace testing_support;

TEST(ExplorerShot, TheFinderShowsItsRankedRowsWithTheMatchInGold) {
    if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    TempHome home;
    const auto root = home.root() / "shop";
    write_file(root / "src" / "main.rs", "fn main() {}\n");
    write_file(root / "src" / "domain.rs", "\n");
    write_file(root / "README.md", "\n");
    auto out = std::filesystem::path(::testing::TempDir()) / "quillmesh-explorer.png";
    auto env = home.env();
    env["QUILLMESH_SHOT_FRAMES"] = "40";  // the index is built on a thread meanwhile
    env["QUILLMESH_SEARCH_DEMO"] = "main";
    env["QUILLMESH_DEMO_ROOT"] = root.string();
    RunResult r = run_program(QUILLMESH_BINARY, {"--screenshot", out.string()}, env, 90);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto img = load_png(out);
    ASSERT_TRUE(img);
    const theme::Theme t = theme::Theme::of(theme::ThemeName::Dark);

    app::PanelPlaces places;
    places.sidebar = 224;
    places.explorer = 230;
    const gui::Rect panel = *app::panel_rects({0, 0, 1440, 900}, places).explorer;
    ASSERT_EQ(panel.x0, 224);
    const int x0 = int(panel.x0) + 8, x1 = int(panel.x1) - 8;

    // The panel's own face below its rows.
    EXPECT_GT(img->share_near(x0, 800, x1, 880, rgba(t.panel)), 0.95);
    // The first hit is selected: a 36 px band of hover under the search field.
    int top = -1, height = 0;
    for (int y = 40; y < 300; ++y) {
        const bool hover = img->share_near(x1 - 20, y, x1 - 19, y + 1, rgba(t.hover), 2) > 0;
        if (hover && top < 0) top = y;
        if (hover) ++height;
        if (!hover && top >= 0) break;
    }
    ASSERT_GE(top, 0) << "no selected row";
    EXPECT_NEAR(height, 36, 1);
    // Its name line has gold letters (the match) where the grey ones begin only after them.
    const auto gold = [&](int from, int to) {
        int n = 0;
        for (int y = top + 4; y < top + 20; ++y)
            for (int x = from; x < to; ++x) {
                const Rgba p = img->pixel(x, y);
                n += p.r > 120 && p.r - p.b > 70;
            }
        return n;
    };
    EXPECT_GT(gold(x0 + 24, x0 + 60), 10);
    EXPECT_EQ(gold(x0, x0 + 22), 0);  // the page symbol is grey
    // A second row (domain.rs) follows, not selected.
    EXPECT_LT(img->share_near(x1 - 20, top + 40, x1 - 10, top + 70, rgba(t.hover), 2), 0.1);
}
