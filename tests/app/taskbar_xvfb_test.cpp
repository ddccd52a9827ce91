// The demo scene's taskbar as the real program paints it: pressed and raised buttons, the folders
// in their projects' colours, and under a normal theme the plate behind the active group.
#include <gtest/gtest.h>

#include "app/panel_layout.h"
#include "app/taskbar_layout.h"
#include "doors/colors.h"
#include "painters/painters.h"
#include "shortcut_keys/shortcut_keys.h"
#include "support/headless_imgui.h"
#include "support/screenshot_runner.h"
#include "support/temp_home.h"
#include "support/test_window.h"
#include "theme/paint.h"
#include "theme/theme.h"

using namespace testing_support;

namespace {

constexpr gui::Rect kBar{0, 900 - app::kTaskbarHeight, 1440, 900};

std::optional<Image> shot(const TempHome& home, const std::map<std::string, std::string>& extra) {
    auto out = home.root() / "taskbar.png";
    auto env = home.env();
    for (const auto& [k, v] : extra) env[k] = v;
    env["QUILLMESH_SHOT_FRAMES"] = "5";
    RunResult r = run_program(QUILLMESH_BINARY, {"--screenshot", out.string()}, env, 90);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return load_png(out);
}

// The demo: "my-website" (gold, active, three tabs, the first focused) and "mobile-app" (blue).
app::TaskbarLayout demo_layout(float start_width) { return app::taskbar_layout(kBar, start_width, {0, 1}, 0, 3); }

// A strip along a button's top, inside its bevel and above its label.
double face_share(const Image& img, const gui::Rect& b, gui::Color c) {
    return img.share_near(int(b.x0) + 30, int(b.y0) + 3, int(b.x1) - 20, int(b.y0) + 5, rgba(c));
}

bool folder_is(const Image& img, const gui::Rect& b, gui::Color c) {
    const int cy = int(b.y0) + 12;
    return img.share_near(int(b.x0) + 10, cy - 2, int(b.x0) + 18, cy + 2, rgba(c)) > 0.99;
}

}  // namespace

TEST(TaskbarOnScreen, TheRetroBarPressesTheActiveProjectAndTheFocusedTab) {
    if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    TempHome home;
    auto img = shot(home, {{"QUILLMESH_THEME", "doors 98"}});
    ASSERT_TRUE(img);
    const app::TaskbarLayout l = demo_layout(76);
    ASSERT_EQ(l.buttons.size(), 5u);
    const gui::Color pressed = gui::Color::hex(0xe4e4e4);
    EXPECT_GT(face_share(*img, l.buttons[0].rect, pressed), 0.99) << "the active project";
    EXPECT_GT(face_share(*img, l.buttons[1].rect, pressed), 0.99) << "the focused tab";
    EXPECT_GT(face_share(*img, l.buttons[2].rect, doors::kFace), 0.99) << "another tab";
    EXPECT_GT(face_share(*img, l.buttons[4].rect, doors::kFace), 0.99) << "another project";
    EXPECT_TRUE(folder_is(*img, l.buttons[0].rect, gui::Color::hex(0xe8b54a)));
    EXPECT_TRUE(folder_is(*img, l.buttons[4].rect, gui::Color::hex(0x58a6ff)));
    // Raised: light on the top-left edge.
    EXPECT_GT(img->share_near(int(l.start.x0), int(l.start.y0) + 4, int(l.start.x0) + 1, int(l.start.y1) - 4,
                              rgba(doors::kWhite)),
              0.99);
}

TEST(TaskbarOnScreen, UnderANormalThemeThePlateHoldsTheActiveGroup) {
    if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    TempHome home;
    auto img = shot(home, {{"QUILLMESH_THEME", "sky"}, {"QUILLMESH_TASKBAR", "1"}});
    ASSERT_TRUE(img);
    float keys = 0;
    HeadlessImGui imgui;
    imgui.frames(2, [&](gui::FrameInput&) {
        keys = theme::text_extent(gui::shortcut_label(app::keys::palette()), 12).x;
    });
    const app::TaskbarLayout l = demo_layout(app::start_button_width(false, keys));
    ASSERT_EQ(l.buttons.size(), 5u);
    ASSERT_TRUE(l.plate);
    const theme::Theme t = theme::Theme::of(theme::ThemeName::Sky);
    // Between the active project's button and its first tab the plate shows; between the last
    // tab and the next project the panel does.
    const float cy = kBar.y0 + 16;
    const gui::Rect& project = l.buttons[0].rect;
    EXPECT_GT(img->share_near(int(project.x1) + 1, int(cy) - 4, int(project.x1) + 2, int(cy) + 4, rgba(t.surface)),
              0.99);
    const float after_group = l.plate->x1 + 1;
    EXPECT_GT(img->share_near(int(after_group), int(cy) - 4, int(after_group) + 2, int(cy) + 4, rgba(t.panel)), 0.99);
    EXPECT_GT(face_share(*img, l.buttons[0].rect, t.hover), 0.99) << "the active project";
    EXPECT_TRUE(folder_is(*img, l.buttons[4].rect, gui::Color::hex(0x58a6ff)));
}
