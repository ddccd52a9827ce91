// The settings window as the real program paints it, opened on the Appearance page by screenshot
// mode: probed at the rectangles its layout computes.
#include <gtest/gtest.h>

#include "app/settings_layout.h"
#include "support/screenshot_runner.h"
#include "support/temp_home.h"
#include "support/test_window.h"
#include "theme/theme.h"

using namespace testing_support;

TEST(SettingsOnScreen, AppearancePage) {
    if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    TempHome home;
    auto out = home.root() / "settings.png";
    auto env = home.env();
    env["QUILLMESH_SHOT_FRAMES"] = "5";
    env["QUILLMESH_SETTINGS"] = "Appearance";
    env["QUILLMESH_SETTINGS_TOP"] = "1";
    RunResult r = run_program(QUILLMESH_BINARY, {"--screenshot", out.string()}, env, 90);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto img = load_png(out);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 1440);
    ASSERT_EQ(img->height, 900);

    const theme::Theme t = theme::Theme::of(theme::ThemeName::Dark);
    const app::SettingsLayout l = app::settings_layout({0, 0, 1440, 900});
    auto share = [&](float x0, float y0, float x1, float y1, gui::Color c, int tol = 2) {
        return img->share_near(int(x0), int(y0), int(x1), int(y1), rgba(c), tol);
    };
    // The window's face between the title and ✕, and under the footer line.
    EXPECT_GT(share(l.window.x0 + 160, l.header.y0 + 10, l.close.x0 - 20, l.header.y1 - 10, t.surface), 0.98);
    EXPECT_GT(share(l.window.x0 + 300, l.footer.y0 + 4, l.done.x0 - 20, l.footer.y0 + 14, t.surface), 0.98);
    // The footer's rule.
    EXPECT_GT(share(l.window.x0 + 20, l.footer.y0, l.window.x1 - 20, l.footer.y0 + 1, t.border), 0.95);
    // The page list's backdrop under its seven rows, the first row chosen, the second not.
    EXPECT_GT(share(l.list.x0 + 4, l.row(6).y1 + 10, l.list.x1 - 4, l.list.y1 - 30, t.panel), 0.98);
    const gui::Rect first = l.row(0), second = l.row(1);
    EXPECT_GT(share(first.x0 + 130, first.y0 + 6, first.x1 - 8, first.y1 - 6, t.hover), 0.98);
    EXPECT_GT(share(second.x0 + 130, second.y0 + 6, second.x1 - 8, second.y1 - 6, t.panel), 0.98);
    // Done in gold around its word.
    EXPECT_GT(share(l.done.x0 + 4, l.done.y0 + 6, l.done.x0 + 20, l.done.y1 - 6, t.attention), 0.98);
    // The page area's face between the skin tiles' fourth column and the scroll bar.
    EXPECT_GT(share(l.page.x1 - 40, l.page.y0 + 100, l.page.x1 - 24, l.page.y0 + 300, t.surface), 0.98);
    // Outside the window the backdrop darkens the sidebar.
    EXPECT_GT(img->share_near(20, 760, 200, 860, over(gui::Color::premultiplied(0, 0, 0, 140), t.panel), 3), 0.95);
}

TEST(SettingsOnScreen, AgentsPage) {
    if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    TempHome home;
    auto out = home.root() / "agents.png";
    auto env = home.env();
    env["QUILLMESH_SHOT_FRAMES"] = "5";
    env["QUILLMESH_SETTINGS"] = "agents";
    env["QUILLMESH_SETTINGS_TOP"] = "1";
    RunResult r = run_program(QUILLMESH_BINARY, {"--screenshot", out.string()}, env, 90);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::error_code ignored;
    std::filesystem::copy_file(out, "/tmp/quillmesh-agents.png", std::filesystem::copy_options::overwrite_existing,
                               ignored);
    auto img = load_png(out);
    ASSERT_TRUE(img);

    const theme::Theme t = theme::Theme::of(theme::ThemeName::Dark);
    const app::SettingsLayout l = app::settings_layout({0, 0, 1440, 900});
    // Agents is the chosen row of the list; Appearance above it is not.
    const gui::Rect first = l.row(0), second = l.row(1);
    EXPECT_GT(img->share_near(int(second.x0 + 130), int(second.y0 + 6), int(second.x1 - 8), int(second.y1 - 6),
                              rgba(t.hover)),
              0.98);
    EXPECT_GT(
        img->share_near(int(first.x0 + 130), int(first.y0 + 6), int(first.x1 - 8), int(first.y1 - 6), rgba(t.panel)),
        0.98);
    // The page's text in the text colour at its top-left, on the window's face.
    EXPECT_GT(img->share_near(int(l.page.x0 + 28), int(l.page.y0 + 16), int(l.page.x0 + 120), int(l.page.y0 + 44),
                              rgba(t.text), 24),
              0.05);
    EXPECT_GT(img->share_near(int(l.page.x0 + 28), int(l.page.y0 + 16), int(l.page.x0 + 120), int(l.page.y0 + 44),
                              rgba(t.surface), 2),
              0.3);
}
