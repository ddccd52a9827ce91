// The palette as the real program paints it over the demo scene, opened by screenshot mode with
// the query "tab": probed where its layout puts the search row and the selected first row.
#include <gtest/gtest.h>

#include "palette/palette.h"
#include "support/screenshot_runner.h"
#include "support/temp_home.h"
#include "support/test_window.h"
#include "theme/theme.h"

using namespace testing_support;

namespace {

// A colour seen through the backdrop: black at alpha 130 over it.
Rgba under_backdrop(gui::Color c) {
    auto dim = [](std::uint8_t v) { return std::uint8_t(v * (255 - 130) / 255.0 + 0.5); };
    return {dim(c.r), dim(c.g), dim(c.b), 255};
}

}  // namespace

TEST(PaletteOnScreen, OpenWithAQueryOverTheDemoScene) {
    if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    TempHome home;
    auto out = home.root() / "palette.png";
    auto env = home.env();
    env["QUILLMESH_SHOT_FRAMES"] = "5";
    env["QUILLMESH_CMDK"] = "tab";
    RunResult r = run_program(QUILLMESH_BINARY, {"--screenshot", out.string()}, env, 90);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto img = load_png(out);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 1440);

    const theme::Theme t = theme::Theme::of(theme::ThemeName::Dark);
    const gui::Rect row = palette::search_row_rect({0, 0, 1440, 900});
    EXPECT_EQ(row.width(), 660);
    EXPECT_EQ(row.y0, 0.12f * 900 + 14);
    const int x0 = int(row.x0), x1 = int(row.x1), y0 = int(row.y0), y1 = int(row.y1), mid = 720;

    // The window's face in its margin, the search row's field inside its outline.
    EXPECT_GT(img->share_near(x0 - 11, y0 + 4, x0 - 3, y1 - 4, rgba(t.surface)), 0.95);
    EXPECT_GT(img->share_near(x1 + 3, y0 + 4, x1 + 11, y1 - 4, rgba(t.surface)), 0.95);
    EXPECT_GT(img->share_near(x0 + 4, y0 + 10, x0 + 10, y1 - 10, rgba(t.bg)), 0.95);
    // The first row is the selected one; the second is not filled.
    const int first = y1 + 8;
    EXPECT_GT(img->share_near(mid - 40, first + 6, mid + 120, first + 28, rgba(t.hover)), 0.95);
    EXPECT_GT(img->share_near(mid - 40, first + 34 + 14, mid + 120, first + 34 + 24, rgba(t.surface)), 0.95);
    // Outside the window the backdrop darkens the sidebar.
    EXPECT_GT(img->share_near(20, 760, 200, 860, under_backdrop(t.panel), 3), 0.95);
}
