// The retro windows as the real program paints them over the demo scene: the start menu above
// the taskbar, and the "Your move" box, probed at the places their layouts give.
#include <gtest/gtest.h>

#include "app/doors_question.h"
#include "app/panel_layout.h"
#include "app/start_menu.h"
#include "app/taskbar_layout.h"
#include "doors/colors.h"
#include "support/screenshot_runner.h"
#include "support/temp_home.h"
#include "support/test_window.h"

using namespace testing_support;

namespace {

constexpr gui::Rect kContent{0, 0, 1440, 900};

std::optional<Image> retro_shot(const TempHome& home, const char* variable) {
    auto out = home.root() / "retro.png";
    auto env = home.env();
    env["QUILLMESH_THEME"] = "doors 98";
    env[variable] = "1";
    env["QUILLMESH_SHOT_FRAMES"] = "5";
    RunResult r = run_program(QUILLMESH_BINARY, {"--screenshot", out.string()}, env, 90);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return load_png(out);
}

bool near(const Image& img, float x, float y, gui::Color c, int tolerance = 2) {
    return img.share_near(int(x), int(y), int(x) + 1, int(y) + 1, rgba(c), tolerance) == 1.0;
}

}  // namespace

TEST(RetroOnScreen, TheStartMenuStandsOnTheTaskbar) {
    if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    TempHome home;
    auto img = retro_shot(home, "QUILLMESH_DOORS_MENU");
    ASSERT_TRUE(img);
    const app::StartMenuLayout l = app::start_menu_layout(kContent);
    const gui::Rect& m = l.menu;
    const float bar_top = kContent.y1 - app::kTaskbarHeight;

    // The menu's raised bottom edge lies on the taskbar's top pixel row; right of it the bar's
    // own two lines run.
    EXPECT_EQ(m.y1 - 1, bar_top);
    EXPECT_TRUE(near(*img, m.x0 + 100, bar_top, doors::kBlack));
    EXPECT_TRUE(near(*img, 1000, bar_top, doors::kLight));
    EXPECT_TRUE(near(*img, 1000, bar_top + 1, doors::kWhite));

    // Grey face right of the labels; the separator's shadow and light lines.
    EXPECT_GT(img->share_near(int(m.x1) - 30, int(l.rows[0].y0) + 8, int(m.x1) - 8, int(l.rows[0].y1) - 8,
                              rgba(doors::kFace)),
              0.99);
    const float mid = (l.rows[3].y0 + l.rows[3].y1) / 2;
    EXPECT_TRUE(near(*img, m.x0 + 100, mid - 1, doors::kShade));
    EXPECT_TRUE(near(*img, m.x0 + 100, mid, doors::kWhite));

    // The band: blue at its top, navy at its bottom, white letters reading upwards in between.
    EXPECT_TRUE(near(*img, l.band.x0 + 1, l.band.y0 + 1, doors::kBlue, 8));
    EXPECT_TRUE(near(*img, l.band.x0 + 1, l.band.y1 - 2, doors::kNavy, 8));
    const double letters = img->share_near(int(l.band.x0), int(l.band.y1) - 80, int(l.band.x1), int(l.band.y1) - 8,
                                           rgba(doors::kWhite), 40);
    EXPECT_GT(letters, 0.05);
    EXPECT_EQ(img->share_near(int(l.band.x0), int(l.band.y0), int(l.band.x1), int(l.band.y0) + 80,
                              rgba(doors::kWhite), 40),
              0.0);

    // The start button is pushed in while its menu is open: dark on its top-left edges.
    const gui::Rect start = app::taskbar_layout({0, bar_top, 1440, 900}, 76, {}, 0, 0).start;
    EXPECT_TRUE(near(*img, start.x0, start.y0 + 10, doors::kShade));
    EXPECT_TRUE(near(*img, start.x0 + 10, start.y0, doors::kShade));
    // The tray is sunken as well.
    const gui::Rect tray = app::taskbar_layout({0, bar_top, 1440, 900}, 76, {}, 0, 0).tray;
    EXPECT_TRUE(near(*img, tray.x0, tray.y0 + 10, doors::kShade));
}

TEST(RetroOnScreen, TheYourMoveBoxInTheMiddle) {
    if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    TempHome home;
    auto img = retro_shot(home, "QUILLMESH_DOORS_ASK");
    ASSERT_TRUE(img);
    const app::DoorsQuestionLayout l = app::doors_question_layout(kContent);
    const gui::Rect& r = l.dialog;
    EXPECT_EQ(r, (gui::Rect{520, 375, 920, 525}));

    // Title bar from navy to blue above its text; the face below.
    EXPECT_TRUE(near(*img, r.x0 + 3, r.y0 + 3, doors::kNavy, 6));
    EXPECT_TRUE(near(*img, l.close.x0 - 4, r.y0 + 3, doors::kBlue, 12));
    EXPECT_GT(img->share_near(int(r.x1) - 40, int(r.y0) + 35, int(r.x1) - 10, int(r.y0) + 60, rgba(doors::kFace)),
              0.99);
    // The blue question mark's disc.
    EXPECT_TRUE(near(*img, r.x0 + 27, r.y0 + 58, gui::Color::hex(0x1850c8)));
    // OK is the default button with its black ring; Later has none.
    EXPECT_TRUE(near(*img, l.ok.x0 - 1, (l.ok.y0 + l.ok.y1) / 2, doors::kBlack));
    EXPECT_TRUE(near(*img, l.later.x0 - 1, (l.later.y0 + l.later.y1) / 2, doors::kFace));
    // The raised edge's outer pixels, the light one and the black one.
    EXPECT_TRUE(near(*img, r.x0, r.y0 + 60, doors::kWhite));
    EXPECT_TRUE(near(*img, r.x1 - 1, r.y0 + 60, doors::kBlack));
}
