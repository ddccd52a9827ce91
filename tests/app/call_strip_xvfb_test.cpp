// The demo call's strip in the second pane, as the real program paints it in every skin and in
// each state of a call, probed at the rectangles the layout gives.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/call_strip_model.h"
#include "app/grid_layout.h"
#include "app/panel_layout.h"
#include "app/topbar_layout.h"
#include "support/screenshot_runner.h"
#include "support/temp_home.h"
#include "support/test_window.h"
#include "theme/theme.h"
#include "theme/theme_name.h"

using namespace testing_support;

namespace {

struct Shot {
    std::optional<Image> image;
    gui::Rect strip;
    theme::Theme t;
    double share(float x0, float y0, float x1, float y1, gui::Color c, int tolerance = 3) const {
        return image->share_near(int(x0), int(y0), int(x1), int(y1), rgba(c), tolerance);
    }
};

// The demo call is on tab 2, the second of the first project's three panes.
Shot shoot(theme::ThemeName name, const std::string& state, std::size_t captions) {
    Shot s;
    s.t = theme::Theme::of(name);
    TempHome home;
    auto env = home.env();
    env["QUILLMESH_SHOT_FRAMES"] = "5";
    env["QUILLMESH_THEME"] = std::string(theme::label(name));
    if (!state.empty()) env["QUILLMESH_CALL_DEMO"] = state;
    const auto out = home.root() / "call.png";
    RunResult r = run_program(QUILLMESH_BINARY, {"--screenshot", out.string()}, env, 120);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    s.image = load_png(out);
    app::PanelPlaces places{s.t.retro, 224.0f, std::nullopt, app::topbar_row_height(true)};
    const gui::Rect pane = app::grid_rects(3, app::panel_rects({0, 0, 1440, 900}, places).central)[1];
    const gui::Rect inner = s.t.retro ? pane.shrunk(3) : pane;
    const float top = inner.y0 + 30 + 1;
    s.strip = {inner.x0 + 1, top, inner.x1 - 1, top + app::call_strip_height(captions)};
    return s;
}

void expect_strip(const Shot& s) {
    const gui::Rect& r = s.strip;
    // The face left of the captions, below the dot's ring, and the rule along the bottom edge.
    EXPECT_GT(s.share(r.x0 + 1, r.y0 + 30, r.x0 + 7, r.y1 - 2, s.t.surface.lerp_to(s.t.green, 0.06f)), 0.97);
    EXPECT_GT(s.share(r.x0 + 20, r.y1 - 1, r.x1 - 20, r.y1, s.t.border), 0.97);
}

class StripInEverySkin : public ::testing::TestWithParam<theme::ThemeName> {};

TEST_P(StripInEverySkin, LiveWithCaptionsAndItsButtons) {
    if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    const Shot s = shoot(GetParam(), "", 2);
    ASSERT_TRUE(s.image);
    expect_strip(s);
    const gui::Rect& r = s.strip;
    // A green dot, and the red hang-up button ending 8 px from the right.
    EXPECT_GT(s.share(r.x0 + 12, r.y0 + 14, r.x0 + 17, r.y0 + 19, s.t.green), 0.9);
    EXPECT_GT(s.share(r.x1 - 8 - 84 + 3, r.y0 + 8, r.x1 - 11, r.y0 + 26, s.t.red, 12), 0.4);
    // Between the buttons: Mute and Interrupt stand on the face, 6 px apart.
    EXPECT_GT(
        s.share(r.x1 - 8 - 84 - 5, r.y0 + 10, r.x1 - 8 - 84 - 1, r.y0 + 24, s.t.surface.lerp_to(s.t.green, 0.06f)),
        0.9);
}

INSTANTIATE_TEST_SUITE_P(Skins, StripInEverySkin, ::testing::ValuesIn(theme::kAllThemeNames),
                         [](const auto& info) { return std::string(theme::stored_form(info.param)); });

struct StateCase {
    const char* state;
    std::size_t captions;
    bool red_dot, buttons;
};

class StripStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(StripStates, DotButtonsAndHeight) {
    if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    const StateCase c = GetParam();
    const Shot s = shoot(theme::ThemeName::Dark, c.state, c.captions);
    ASSERT_TRUE(s.image);
    expect_strip(s);
    const gui::Rect& r = s.strip;
    EXPECT_EQ(s.share(r.x0 + 12, r.y0 + 14, r.x0 + 17, r.y0 + 19, s.t.red) > 0.9, c.red_dot);
    // Cancel and Skip are hover-coloured buttons at the right; ended and failed calls have none.
    const double face = s.share(r.x1 - 50, r.y0 + 8, r.x1 - 12, r.y0 + 26, s.t.surface.lerp_to(s.t.green, 0.06f));
    if (c.buttons)
        EXPECT_LT(face, 0.5);
    else
        EXPECT_GT(face, 0.97);
}

INSTANTIATE_TEST_SUITE_P(States, StripStates,
                         ::testing::Values(StateCase{"connecting", 0, false, true},
                                           StateCase{"wrapping up", 2, false, true},
                                           StateCase{"ended", 2, false, false}, StateCase{"failed", 2, true, false}),
                         [](const auto& info) {
                             std::string n = info.param.state;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

}  // namespace
