/*
 * Checks the Theme table and what style_for derives from it: the light and retro flags, some role
 * colours, the selection fill, text sizes clamped to the interface size, rounding and retro
 * shadows. It also checks that install rebuilds an ImGuiStyle from scratch. After switching
 * themes, no visual setting of the previous theme remains, while a caller's ScrollbarSize is kept.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include <cmath>

#include "theme/style.h"
#include "theme/theme.h"

using gui::Color;
using theme::Style;
using theme::Theme;
using theme::ThemeName;

TEST(Theme, FlagsAndRolesComeFromTheirColumn) {
    struct Case {
        ThemeName name;
        bool light, retro;
    } flags[] = {
        {ThemeName::Dark, false, false},   {ThemeName::Purple, false, false}, {ThemeName::Copper, false, false},
        {ThemeName::Forest, false, false}, {ThemeName::Ocean, false, false},  {ThemeName::Light, true, false},
        {ThemeName::Paper, true, false},   {ThemeName::Sky, true, false},     {ThemeName::Doors98, true, true},
    };
    // Failures name the theme by its stored form.
    for (const Case& c : flags) {
        Theme t = Theme::of(c.name);
        EXPECT_EQ(t.light, c.light) << theme::stored_form(c.name);
        EXPECT_EQ(t.retro, c.retro) << theme::stored_form(c.name);
    }
    // First and last role, first and last column, and a few in between: a swapped row or column shows.
    EXPECT_EQ(Theme::of(ThemeName::Dark).bg, Color::hex(0x0a0a0a));
    EXPECT_EQ(Theme::of(ThemeName::Dark).term_fg, Color::hex(0xdcdcdc));
    EXPECT_EQ(Theme::of(ThemeName::Doors98).bg, Color::hex(0x008080));
    EXPECT_EQ(Theme::of(ThemeName::Doors98).term_fg, Color::hex(0xc0c0c0));
    EXPECT_EQ(Theme::of(ThemeName::Sky).accent, Color::hex(0x2563eb));
    EXPECT_EQ(Theme::of(ThemeName::Paper).unseen, Color::hex(0x3d7d8c));
    EXPECT_EQ(Theme::of(ThemeName::Forest).attention, Color::hex(0xe3c060));
}

// Worked for Dark: accent 38bdf8 at 0.35 gives 56×0.35 = 19.6 → 20, 189×0.35 = 66.15 → 66,
// 248×0.35 = 86.8 → 87, and alpha 255×0.35 = 89.25 → 89. For Light at 0.22, 208×0.22 = 45.76 → 46
// and the alpha is 56.
TEST(Style, SelectionFillIsTheAccentAtAThirdOrAFifth) {
    struct Case {
        ThemeName name;
        Color fill;
    } cases[] = {
        {ThemeName::Dark, Color::premultiplied(20, 66, 87, 89)},    // 38bdf8 × 0.35
        {ThemeName::Light, Color::premultiplied(2, 29, 46, 56)},    // 0a84d0 × 0.22
        {ThemeName::Copper, Color::premultiplied(70, 44, 21, 89)},  // c87f3d × 0.35: 44.45 and 21.35 round down
        {ThemeName::Doors98, Color::hex(0x000080)},                 // opaque navy in the retro skin
    };
    // Every case uses interface size 13.
    for (const Case& c : cases)
        EXPECT_EQ(theme::style_for(Theme::of(c.name), 13).selection_fill, c.fill) << theme::stored_form(c.name);
}

// From the cases: body, button and monospace equal the interface size clamped to 10..20, small is
// 2.5 below the body size and heading is 3 above it. A NaN size gives the same sizes as 13.
TEST(Style, TextSizesFollowTheInterfaceSizeWithinItsClamps) {
    struct Case {
        float ui_size;
        theme::TextSizes sizes;  // small, body, button, heading, monospace
    } cases[] = {
        {8, {7.5f, 10, 10, 13, 10}},   {13, {10.5f, 13, 13, 16, 13}},  {14.5f, {12, 14.5f, 14.5f, 17.5f, 14.5f}},
        {25, {17.5f, 20, 20, 23, 20}}, {NAN, {10.5f, 13, 13, 16, 13}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(theme::style_for(Theme::of(ThemeName::Ocean), c.ui_size).text_size, c.sizes) << c.ui_size;
}

TEST(Style, RetroSquaresEverythingAndAddsHardShadows) {
    Style dark = theme::style_for(Theme::of(ThemeName::Dark), 13);
    Style retro = theme::style_for(Theme::of(ThemeName::Doors98), 13);
    // All five widget states in the default theme round by 5; the retro loop below expects 0 for
    // the same five.
    for (const theme::WidgetLook* look :
         {&dark.noninteractive, &dark.inactive, &dark.hovered, &dark.active, &dark.open})
        EXPECT_EQ(look->rounding, 5);
    EXPECT_EQ(dark.window_rounding, 8);
    // Alpha 0 leaves no visible shadow, which is why the chrome test finds Dark's shadow draws
    // nothing.
    EXPECT_EQ(dark.window_shadow.color.a, 0);
    EXPECT_EQ(dark.hovered.outline, (theme::Stroke{1, Color::hex(0x404040)}));
    EXPECT_EQ(dark.active.outline, (theme::Stroke{1, Color::hex(0x38bdf8)}));

    for (const theme::WidgetLook* look :
         {&retro.noninteractive, &retro.inactive, &retro.hovered, &retro.active, &retro.open})
        EXPECT_EQ(look->rounding, 0);
    EXPECT_EQ(retro.window_rounding, 0);
    EXPECT_EQ(retro.menu_rounding, 0);
    EXPECT_EQ(retro.inactive.fill, Color::hex(0xffffff));
    EXPECT_EQ(retro.inactive.weak_fill, Color::hex(0xc0c0c0));
    EXPECT_EQ(retro.hovered.weak_fill, Color::hex(0xd4d4d4));
    EXPECT_EQ(retro.active.weak_fill, Color::hex(0xa8a8a8));
    EXPECT_EQ(retro.active.outline.color, Color::hex(0x000000));
    EXPECT_EQ(retro.inactive.foreground.color, Color::hex(0x000000));
    EXPECT_EQ(retro.extreme_fill, Color::hex(0xffffff));
    EXPECT_EQ(retro.window_outline.color, Color::hex(0x404040));
    EXPECT_EQ(retro.selection_outline.color, Color::hex(0xffffff));
    // Offset two pixels right and down, in premultiplied black at alpha 0x5a; popups use the same
    // shadow.
    EXPECT_EQ(retro.window_shadow, (theme::Shadow{2, 2, Color::premultiplied(0, 0, 0, 0x5a)}));
    EXPECT_EQ(retro.popup_shadow, retro.window_shadow);
    EXPECT_TRUE(retro.slider_trailing_fill);
    EXPECT_TRUE(retro.light);
}

namespace {

// Compares every style colour channel plus the rounding and border fields. Spacing and padding are
// checked separately in the test below.
void expect_same_visuals(const ImGuiStyle& a, const ImGuiStyle& b) {
    for (int i = 0; i < ImGuiCol_COUNT; ++i) {
        EXPECT_EQ(a.Colors[i].x, b.Colors[i].x) << ImGui::GetStyleColorName(i);
        EXPECT_EQ(a.Colors[i].y, b.Colors[i].y) << ImGui::GetStyleColorName(i);
        EXPECT_EQ(a.Colors[i].z, b.Colors[i].z) << ImGui::GetStyleColorName(i);
        EXPECT_EQ(a.Colors[i].w, b.Colors[i].w) << ImGui::GetStyleColorName(i);
    }
    EXPECT_EQ(a.WindowRounding, b.WindowRounding);
    EXPECT_EQ(a.PopupRounding, b.PopupRounding);
    EXPECT_EQ(a.FrameRounding, b.FrameRounding);
    EXPECT_EQ(a.ScrollbarRounding, b.ScrollbarRounding);
    EXPECT_EQ(a.FrameBorderSize, b.FrameBorderSize);
}

}  // namespace

TEST(Style, InstallingRebuildsFromStockSoNothingOfTheLastThemeStays) {
    ImGuiStyle fresh;
    theme::install(theme::style_for(Theme::of(ThemeName::Dark), 13), fresh);

    ImGuiStyle switched;
    switched.ScrollbarSize = 9;  // an interaction setting of the caller's: kept
    theme::install(theme::style_for(Theme::of(ThemeName::Doors98), 13), switched);
    EXPECT_EQ(switched.FrameRounding, 0);
    EXPECT_EQ(switched.WindowRounding, 0);
    // Switching back to Dark must match a fresh Dark install exactly, so no rounding or colour
    // from Doors98 may remain.
    theme::install(theme::style_for(Theme::of(ThemeName::Dark), 13), switched);
    expect_same_visuals(switched, fresh);
    EXPECT_EQ(switched.FrameRounding, 5);
    EXPECT_EQ(switched.WindowRounding, 8);
    EXPECT_EQ(switched.ScrollbarSize, 9);
    // install also sets spacing and padding, and they hold these values after two switches.
    EXPECT_EQ(switched.ItemSpacing.x, 6);
    EXPECT_EQ(switched.ItemSpacing.y, 4);
    EXPECT_EQ(switched.FramePadding.x, 7);
    EXPECT_EQ(switched.FramePadding.y, 3);
}

TEST(Style, ImGuiGetsTheRolesInStraightAlpha) {
    ImGuiStyle s;
    theme::install(theme::style_for(Theme::of(ThemeName::Dark), 13), s);
    // Packs ImGui's float colour into 8-bit RGBA so channels compare as integers. Unpremultiplying
    // the selection gives 20×255/89 = 57.3 → 57, 66×255/89 = 189.1 → 189 and 87×255/89 = 249.3 →
    // 249.
    auto u32 = [](const ImVec4& c) { return ImGui::ColorConvertFloat4ToU32(c); };
    EXPECT_EQ(u32(s.Colors[ImGuiCol_Text]), IM_COL32(0xf5, 0xf5, 0xf5, 0xff));
    EXPECT_EQ(u32(s.Colors[ImGuiCol_WindowBg]), IM_COL32(0x1a, 0x1a, 0x1a, 0xff));
    EXPECT_EQ(u32(s.Colors[ImGuiCol_FrameBg]), IM_COL32(0x0a, 0x0a, 0x0a, 0xff));
    EXPECT_EQ(u32(s.Colors[ImGuiCol_Button]), IM_COL32(0x1a, 0x1a, 0x1a, 0xff));
    EXPECT_EQ(u32(s.Colors[ImGuiCol_ButtonHovered]), IM_COL32(0x26, 0x26, 0x26, 0xff));
    // The premultiplied selection (20, 66, 87, 89) is the accent at alpha 89 for ImGui.
    EXPECT_EQ(u32(s.Colors[ImGuiCol_TextSelectedBg]), IM_COL32(57, 189, 249, 89));
}
