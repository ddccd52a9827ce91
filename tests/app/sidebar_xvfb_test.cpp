// The demo scene's sidebar on the test display: the active project's row, the colour bars of
// the two coloured projects and the pinned group's rule, probed where the sidebar lays them out.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <filesystem>

#include "app/sidebar_model.h"
#include "support/screenshot_runner.h"
#include "support/temp_home.h"
#include "theme/theme.h"

using namespace testing_support;

namespace {

Rgba rgba(gui::Color c) { return {c.r, c.g, c.b, 255}; }

// Pixels of a colour down one column of the sidebar's list.
int count_in_column(const Image& img, int x, int y0, int y1, Rgba color) {
    int n = 0;
    for (int y = y0; y < y1; ++y) n += img.share_near(x, y, x + 1, y + 1, color, 3) > 0;
    return n;
}

}  // namespace

TEST(SidebarShot, TheDemoScenesProjectRows) {
    if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    TempHome home;
    auto env = home.env();
    env["QUILLMESH_SHOT_FRAMES"] = "8";
    auto out = std::filesystem::path(::testing::TempDir()) / "quillmesh-sidebar.png";
    RunResult r = run_program(QUILLMESH_BINARY, {"--screenshot", out.string()}, env, 90);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto img = load_png(out);
    ASSERT_TRUE(img);
    const theme::Theme t = theme::Theme::of(theme::ThemeName::Dark);

    // The list starts at 64 (margin 8, header 4 + 20 + 10, tools 20 + 2) and 10 in; the active
    // first project's row (28 high) is filled with hover between its name and its marks.
    const int top = 64, left = 10;
    EXPECT_GT(img->share_near(left + 70, top + 3, left + 140, top + 25, rgba(t.hover)), 0.95);
    // Its gold bar runs from 6 under the row's top to 6 over its bottom, 3 wide.
    EXPECT_GT(img->share_near(left, top + 7, left + 3, top + 21, rgba(*app::project_color(0))), 0.9);
    // Lower down, mobile-app's blue bar, as long as a row's bar.
    const int blue = count_in_column(*img, left + 1, top + 28, 400, rgba(*app::project_color(5)));
    EXPECT_GE(blue, 14);
    EXPECT_LE(blue, 17);
    // The panel itself around the rows.
    EXPECT_GT(img->share_near(left, 500, 214, 800, rgba(t.panel)), 0.99);
}

TEST(SidebarShot, AProjectIconIsUploadedAndDrawnInItsRow) {
    if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    TempHome home;
    // A red 100 px square in the first project's folder, shrunk to 64 and drawn in its row.
    std::vector<std::uint8_t> red;
    for (int i = 0; i < 100 * 100; ++i) red.insert(red.end(), {230, 20, 20, 255});
    const auto folder = home.root() / "site";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(stbi_write_png((folder / "icon.png").c_str(), 100, 100, 4, red.data(), 400));
    auto env = home.env();
    env["QUILLMESH_SHOT_FRAMES"] = "30";
    env["QUILLMESH_DEMO_ROOT"] = folder.string();
    env["QUILLMESH_SEARCH_DEMO"] = "icon";
    auto out = std::filesystem::path(::testing::TempDir()) / "quillmesh-sidebar-icon.png";
    RunResult r = run_program(QUILLMESH_BINARY, {"--screenshot", out.string()}, env, 90);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto img = load_png(out);
    ASSERT_TRUE(img);

    const int top = 64, left = 10, s = int(app::row_metrics(app::RowSize::Medium).icon);
    EXPECT_GT(img->share_near(left + 8, top + 14 - s / 2 + 2, left + 4 + s, top + 12 + s / 2, {230, 20, 20, 255}, 4),
              0.95);
    // Screenshot mode keeps converted icons in memory only.
    EXPECT_FALSE(std::filesystem::exists(home.data() / "project-icons"));
}
