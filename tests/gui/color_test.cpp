/*
 * Checks gui::Color arithmetic on premultiplied channels, its conversion to ImGui's straight-alpha
 * colours, and that PanelLayout strips shrink to zero instead of going negative.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include "gui/color.h"
#include "gui/layout.h"

using gui::Color;

// First case: 58, 189, 249 and alpha 255 times 0.35 give 20.3, 66.15, 87.15 and 89.25, which round
// to 20, 66, 87 and 89.
TEST(Color, ScalingRoundsEachPremultipliedChannel) {
    struct Case {
        Color in;
        float f;
        Color out;
    } cases[] = {
        {Color::rgb(58, 189, 249), 0.35f, Color::premultiplied(20, 66, 87, 89)},
        {Color::rgb(10, 20, 30), 0.6f, Color::premultiplied(6, 12, 18, 153)},
        {Color::rgb(255, 255, 255), 2.0f, Color::rgb(255, 255, 255)},     // capped
        {Color::rgb(1, 3, 5), 0.5f, Color::premultiplied(1, 2, 3, 128)},  // halves round up
        {Color::rgb(9, 9, 9), 0.0f, Color::transparent()},
    };
    for (const auto& c : cases) EXPECT_EQ(c.in.scaled(c.f), c.out) << c.f;
}

TEST(Color, LerpMovesEachChannelAndRounds) {
    // Each channel moves 40% of the way: 10 + 10·0.4 = 14, 200 − 100·0.4 = 160, 255·0.4 = 102.
    EXPECT_EQ(Color::rgb(10, 200, 0).lerp_to(Color::rgb(20, 100, 255), 0.4f), Color::rgb(14, 160, 102));
    EXPECT_EQ(Color::rgb(0, 0, 0).lerp_to(Color::rgb(5, 3, 1), 0.5f), Color::rgb(3, 2, 1));  // halves up
    EXPECT_EQ(Color::rgb(7, 8, 9).lerp_to(Color::transparent(), 0.0f), Color::rgb(7, 8, 9));
}

TEST(Color, ImGuiGetsStraightAlpha) {
    EXPECT_EQ(Color::premultiplied(20, 66, 87, 89).to_imgui(), IM_COL32(57, 189, 249, 89));
    EXPECT_EQ(Color::rgb(1, 2, 3).to_imgui(), IM_COL32(1, 2, 3, 255));
    EXPECT_EQ(Color::premultiplied(5, 5, 5, 0).to_imgui(), 0u);
    // 200·128/255 ≈ 100.4 and 100·128/255 ≈ 50.2, rounded.
    EXPECT_EQ(Color::unmultiplied(200, 100, 0, 128), Color::premultiplied(100, 50, 0, 128));
}

TEST(PanelLayout, StripsNeverGoNegativeInANarrowWindow) {
    gui::PanelLayout layout({0, 0, 300, 200});
    gui::Rect left = layout.take_left(224);
    // Only 76 of the 230 asked for remain after the left strip, so the right strip gets exactly
    // that.
    gui::Rect right = layout.take_right(230);
    gui::Rect top = layout.take_top(250);
    EXPECT_EQ(left, (gui::Rect{0, 0, 224, 200}));
    EXPECT_EQ(right, (gui::Rect{224, 0, 300, 200}));
    EXPECT_EQ(top.width(), 0);
    EXPECT_EQ(layout.remaining().width(), 0);
    EXPECT_GE(layout.remaining().height(), 0);
}
