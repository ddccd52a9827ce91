/*
 * Builds a Style from a Theme's colours, with fixed roundings and spacings and text sizes derived
 * from the interface size, and copies a Style into ImGui's style. style_for fills in the shared
 * look, then lets a retro theme override it. install starts from ImGui's light or dark preset and
 * then overwrites the colour slots and sizes it uses, so any slot it leaves alone keeps the
 * preset's value.
 */
#include "theme/style.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "theme/theme.h"

namespace theme {

namespace {

constexpr float kWidgetRounding = 5.0f;
constexpr float kWindowRounding = 8.0f;
constexpr float kDefaultUiSize = 13.0f;

gui::Color grey(std::uint8_t v) { return gui::Color::rgb(v, v, v); }

TextSizes text_sizes(float ui_size) {
    // A non-finite size falls back to 13 before clamping to 10..20. For 13 the five sizes come out
    // as 10.5, 13, 13, 16 and 13, in TextSizes' field order.
    if (!std::isfinite(ui_size)) ui_size = kDefaultUiSize;
    float s = std::clamp(ui_size, 10.0f, 20.0f);
    return {s - 2.5f, s, s, s + 3.0f, s};
}

// Makes every corner square and uses fixed grey levels instead of theme colours for fills and
// outlines. It also sets a fixed selection colour and a 2-pixel offset shadow for windows and
// popups. Foregrounds still take the theme's text colour.
void make_retro(Style& st, const Theme& t) {
    for (WidgetLook* look : {&st.noninteractive, &st.inactive, &st.hovered, &st.active, &st.open}) look->rounding = 0;
    st.window_rounding = 0;
    st.menu_rounding = 0;
    st.noninteractive.outline = {1, grey(0x80)};
    st.noninteractive.foreground = {1, t.text};
    st.inactive.fill = grey(0xff);
    st.inactive.weak_fill = t.panel;
    st.inactive.outline = {1, grey(0x80)};
    st.inactive.foreground = {1, t.text};
    st.hovered.fill = st.hovered.weak_fill = grey(0xd4);
    st.hovered.outline = {1, grey(0x00)};
    st.active.fill = st.active.weak_fill = grey(0xa8);
    st.active.outline = {1, grey(0x00)};
    st.extreme_fill = grey(0xff);
    st.selection_fill = gui::Color::hex(0x000080);
    st.selection_outline = {1, grey(0xff)};
    st.window_outline = {1, grey(0x40)};
    st.window_shadow = st.popup_shadow = {2, 2, gui::Color::premultiplied(0, 0, 0, 0x5a)};
    st.slider_trailing_fill = true;
}

}  // namespace

Style style_for(const Theme& t, float ui_size) {
    Style st;
    st.light = t.light;
    st.text = t.text;
    st.panel_fill = t.panel;
    st.window_fill = t.surface;
    st.faint_fill = t.surface;
    st.extreme_fill = t.bg;
    st.window_outline = {1, t.border};
    st.link = t.accent;
    st.selection_outline = {1, t.accent};
    st.selection_fill = t.accent.scaled(t.light ? 0.22f : 0.35f);
    st.noninteractive = {t.surface, t.surface, {1, t.border}, {1, t.text_dim}, kWidgetRounding};
    st.inactive = {t.hover, t.surface, {1, t.border}, {1, t.text_dim}, kWidgetRounding};
    st.hovered = {t.hover, t.hover, {1, t.border_strong}, {1, t.text}, kWidgetRounding};
    st.active = {t.hover, t.hover, {1, t.accent}, {1, t.text}, kWidgetRounding};
    st.open = {t.hover, t.hover, {1, t.border}, {1, t.text}, kWidgetRounding};
    st.window_rounding = kWindowRounding;
    // A freshly constructed ImGuiStyle supplies ImGui's own default popup rounding.
    st.menu_rounding = ImGuiStyle().PopupRounding;
    // The retro overrides come after the shared values and before spacing and text sizes, so those
    // two apply to every theme alike.
    if (t.retro) make_retro(st, t);
    st.item_spacing = {6, 4};
    st.button_padding = {7, 3};
    st.text_size = text_sizes(ui_size);
    return st;
}

// The preset gives every colour slot not set below a value that matches the theme's lightness.
void install(const Style& st, ImGuiStyle& s) {
    if (st.light)
        ImGui::StyleColorsLight(&s);
    else
        ImGui::StyleColorsDark(&s);
    auto set = [&](ImGuiCol slot, gui::Color c) { s.Colors[slot] = ImGui::ColorConvertU32ToFloat4(c.to_imgui()); };

    set(ImGuiCol_Text, st.text);
    set(ImGuiCol_WindowBg, st.window_fill);
    set(ImGuiCol_PopupBg, st.window_fill);
    set(ImGuiCol_MenuBarBg, st.panel_fill);
    set(ImGuiCol_TitleBg, st.panel_fill);
    set(ImGuiCol_TitleBgActive, st.panel_fill);
    set(ImGuiCol_TitleBgCollapsed, st.panel_fill);
    set(ImGuiCol_Border, st.window_outline.color);
    set(ImGuiCol_BorderShadow, gui::Color::transparent());
    // ImGui keeps a normal, a hovered and an active colour in three consecutive slots.
    auto states = [&](ImGuiCol first, gui::Color normal, gui::Color hovered, gui::Color active) {
        set(first, normal);
        set(first + 1, hovered);
        set(first + 2, active);
    };
    // ImGui has one frame colour set for text fields, checkboxes and sliders; text fields matter most.
    states(ImGuiCol_FrameBg, st.extreme_fill, st.hovered.fill, st.active.fill);
    set(ImGuiCol_ScrollbarBg, st.extreme_fill);
    // The scrollbar grab uses the three states' outline colours, not their fills.
    states(ImGuiCol_ScrollbarGrab, st.inactive.outline.color, st.hovered.outline.color, st.active.outline.color);
    set(ImGuiCol_CheckMark, st.inactive.foreground.color);
    set(ImGuiCol_SliderGrab, st.inactive.foreground.color);
    set(ImGuiCol_SliderGrabActive, st.active.foreground.color);
    states(ImGuiCol_Button, st.inactive.weak_fill, st.hovered.weak_fill, st.active.weak_fill);
    // A header's normal colour is the selection fill, which selected rows show; hover and press
    // reuse the button fills.
    states(ImGuiCol_Header, st.selection_fill, st.hovered.weak_fill, st.active.weak_fill);
    states(ImGuiCol_Separator, st.noninteractive.outline.color, st.hovered.outline.color, st.active.outline.color);
    states(ImGuiCol_ResizeGrip, st.noninteractive.outline.color, st.hovered.outline.color, st.active.outline.color);
    // The active tab gets the window fill, the same colour TabUnfocusedActive gets.
    states(ImGuiCol_Tab, st.inactive.weak_fill, st.hovered.weak_fill, st.window_fill);
    set(ImGuiCol_TabUnfocused, st.inactive.weak_fill);
    set(ImGuiCol_TabUnfocusedActive, st.window_fill);
    set(ImGuiCol_TableHeaderBg, st.faint_fill);
    set(ImGuiCol_TableRowBgAlt, st.faint_fill);
    set(ImGuiCol_TableBorderStrong, st.noninteractive.outline.color);
    set(ImGuiCol_TableBorderLight, st.noninteractive.outline.color);
    set(ImGuiCol_TextSelectedBg, st.selection_fill);
    set(ImGuiCol_NavHighlight, st.selection_outline.color);

    s.WindowRounding = st.window_rounding;
    s.PopupRounding = st.menu_rounding;
    // All four share the inactive widget rounding, which is 0 for retro themes and 5 otherwise.
    s.FrameRounding = s.GrabRounding = s.TabRounding = s.ScrollbarRounding = st.inactive.rounding;
    // Every Style that style_for builds has outline width 1, so these borders are 1 pixel unless a
    // caller changes the Style.
    s.WindowBorderSize = s.PopupBorderSize = st.window_outline.width;
    s.FrameBorderSize = st.inactive.outline.width;
    s.ItemSpacing = ImVec2(st.item_spacing.x, st.item_spacing.y);
    s.FramePadding = ImVec2(st.button_padding.x, st.button_padding.y);
}

}  // namespace theme
