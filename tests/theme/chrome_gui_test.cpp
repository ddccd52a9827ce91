/*
 * Captures the vertices that draw_shadow adds to the background draw list for the Doors98 and Dark
 * window shadows, then checks their geometry and colour. The Dark shadow adds nothing. The Doors98
 * shadow adds two filled rectangles placed along the window's right and bottom edges.
 */
#include <gtest/gtest.h>

#include "support/headless_imgui.h"
#include "theme/chrome.h"
#include "theme/style.h"
#include "theme/theme.h"

using testing_support::capture;
using testing_support::Drawn;
using testing_support::HeadlessImGui;

TEST(Chrome, RetroShadowIsAnLOutsideTheWindowAndOtherThemesHaveNone) {
    HeadlessImGui imgui;
    const gui::Rect window{100, 50, 300, 150};
    Drawn retro, dark;
    imgui.frame([&](gui::FrameInput&) {
        ImDrawList* dl = ImGui::GetBackgroundDrawList();
        auto shadow_of = [&](theme::ThemeName name) {
            return theme::style_for(theme::Theme::of(name), 13).window_shadow;
        };
        retro = capture(dl, [&] { theme::draw_shadow(dl, window, shadow_of(theme::ThemeName::Doors98)); });
        dark = capture(dl, [&] { theme::draw_shadow(dl, window, shadow_of(theme::ThemeName::Dark)); });
    });
    EXPECT_TRUE(dark.empty());
    // There are four vertices per rectangle: 0 and 2 are corners of the right strip, and 4 and 6
    // are corners of the bottom strip.
    ASSERT_EQ(retro.vertices.size(), 8u);  // two rectangles
    auto corner = [&](int i) { return std::make_pair(retro.vertices[i].pos.x, retro.vertices[i].pos.y); };
    using P = std::pair<float, float>;
    EXPECT_EQ(corner(0), (P{300, 52}));  // right strip, below the window's top by the offset
    // For the window (100,50)-(300,150) with an offset of 2, the right strip spans x 300..302 and
    // y 52..150.
    EXPECT_EQ(corner(2), (P{302, 150}));
    EXPECT_EQ(corner(4), (P{102, 150}));  // bottom strip, under the window and the corner
    EXPECT_EQ(corner(6), (P{302, 152}));
    // The expected colour is premultiplied black at alpha 0x5a, the same value style_test expects
    // for the retro window_shadow.
    EXPECT_EQ(retro.vertices[0].col, gui::Color::premultiplied(0, 0, 0, 0x5a).to_imgui());
}
