/*
 * Turns a theme name into its colours and installs a theme into an ImGui context. Theme::of reads
 * one column of a fixed table through a parallel list of member pointers, one per row.
 * Theme::apply then builds the style with style_for, has install write it over a copy of the
 * context's ImGui style, and stores that copy back. It also sets the body text size as the default
 * font. Nothing is kept between calls.
 */
#include "theme/theme.h"

#include <imgui.h>

#include <cstdint>

#include "gui/fonts.h"

namespace theme {

namespace {

// One row per role, one column per theme in ThemeName order. Every colour is opaque.
constexpr std::uint32_t kTable[19][9] = {
    //  Dark     Purple    Copper    Forest    Ocean     Light     Paper     Sky       Doors98
    {0x0a0a0a, 0x0a0a1a, 0x1d130c, 0x0b120e, 0x07111c, 0xffffff, 0xfbf7ef, 0xf7fbff, 0x008080},  // bg
    {0x141414, 0x111128, 0x2a1d12, 0x111a15, 0x0c1a29, 0xf4f4f5, 0xf3ecdf, 0xeaf3fc, 0xc0c0c0},  // panel
    {0x1a1a1a, 0x141422, 0x2e2218, 0x15201a, 0x102131, 0xfafafa, 0xf8f2e6, 0xf1f7fd, 0xc0c0c0},  // surface
    {0x262626, 0x1a1a30, 0x3a2a1d, 0x1d2b23, 0x172c40, 0xe8e8eb, 0xe9dfcc, 0xdbe8f6, 0xdfdfdf},  // hover
    {0x2a2a2a, 0x2a2a44, 0x45341f, 0x26372d, 0x1f3850, 0xdedee3, 0xe0d4bd, 0xcfdff0, 0x808080},  // border
    {0x404040, 0x3a3a5a, 0x5e4830, 0x3a5244, 0x2f5170, 0xc2c2ca, 0xc9b994, 0xa9c4e2, 0x404040},  // border_strong
    {0x38bdf8, 0x58a6ff, 0xc87f3d, 0x5fc59a, 0x4fb6f0, 0x0a84d0, 0xa8642a, 0x2563eb, 0x000080},  // accent
    {0xf5f5f5, 0xe6edf3, 0xf4e3cf, 0xe4efe8, 0xe3eef7, 0x18181b, 0x2b2218, 0x0f1e33, 0x000000},  // text
    {0xa0a0a0, 0x8b949e, 0xb8a283, 0x9db3a6, 0x93aec4, 0x52525b, 0x6b5a44, 0x445a78, 0x202020},  // text_dim
    {0x6b6b6b, 0x5c6470, 0x7a6850, 0x627a6c, 0x5a7690, 0x8a8a94, 0x9a8768, 0x7d90aa, 0x5a5a5a},  // text_faint
    {0x0e0e0e, 0x0d0d1f, 0x1a110a, 0x0d1510, 0x091522, 0xffffff, 0xfdfaf3, 0xfbfdff, 0x000000},  // term_bg
    {0xf0883e, 0xf0883e, 0xe8875a, 0xf0a050, 0xf59a4e, 0xd2640f, 0xc0601c, 0xdb6a1c, 0xc05800},  // working
    {0x34d399, 0x3fb950, 0x8fb56a, 0x6fd39a, 0x45d0b0, 0x15935a, 0x4f8a3a, 0x0f9a6a, 0x008000},  // ready
    {0x38bdf8, 0x58a6ff, 0x7fadad, 0x5fc59a, 0x4fb6f0, 0x0a84d0, 0x3d7d8c, 0x2563eb, 0x0000c0},  // unseen
    {0xef4444, 0xff7b72, 0xe07a75, 0xef7b73, 0xf07a80, 0xd12f2f, 0xc0392b, 0xd03a3a, 0xc00000},  // red
    {0x22c55e, 0x3fb950, 0x8fb56a, 0x4cc38a, 0x3cc8a0, 0x16a34a, 0x4f8a3a, 0x12a36a, 0x008000},  // green
    {0xeab308, 0xd29922, 0xe8a93c, 0xe0b84a, 0xe8c062, 0xb7860b, 0xa87b12, 0xb8860b, 0x808000},  // yellow
    {0xe8b54a, 0xe8b54a, 0xe8b54a, 0xe3c060, 0xf0c060, 0xc8941c, 0xc08a28, 0xc98f1a, 0x8a5a00},  // attention
    {0xdcdcdc, 0xdcdcdc, 0xdcdcdc, 0xd8e6dd, 0xd6e4ef, 0x27272a, 0x33291e, 0x1b2a40, 0xc0c0c0},  // term_fg
};

// Entry i names the Theme member that row i of kTable fills, so this order must match the row
// order of the table; a swap would paint one role with another's colour.
constexpr gui::Color Theme::*kRoles[19] = {
    &Theme::bg,      &Theme::panel,  &Theme::surface,  &Theme::hover,      &Theme::border,  &Theme::border_strong,
    &Theme::accent,  &Theme::text,   &Theme::text_dim, &Theme::text_faint, &Theme::term_bg, &Theme::working,
    &Theme::ready,   &Theme::unseen, &Theme::red,      &Theme::green,      &Theme::yellow,  &Theme::attention,
    &Theme::term_fg,
};

}  // namespace

Theme Theme::of(ThemeName name) {
    // The enum value is the table column, so ThemeName's order must match the column order. For
    // example, Copper is value 2 and reads the third column.
    auto column = std::size_t(name);
    Theme t;
    for (std::size_t role = 0; role < 19; ++role) t.*kRoles[role] = gui::Color::hex(kTable[role][column]);
    // Relies on the light themes coming last in the enum: Light, Paper, Sky and Doors98 are light,
    // and the five before them are dark.
    t.light = name >= ThemeName::Light;
    t.retro = name == ThemeName::Doors98;
    return t;
}

Style Theme::apply(ImGuiContext* ctx, float ui_size) const {
    Style style = style_for(*this, ui_size);
    // The previous context is saved so that the caller's current context is the same after the
    // call as before it.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(ctx);
    // Works on a copy so that install sees the context's present interaction settings and keeps
    // them, and the context's style changes in a single assignment.
    ImGuiStyle imgui_style = ImGui::GetStyle();
    install(style, imgui_style);
    ImGui::GetStyle() = imgui_style;
    // Fonts::of_current acts on whichever context is current, so this call has to come before the
    // previous context is restored.
    gui::Fonts::of_current().set_default(gui::Family::Proportional, style.text_size.body);
    ImGui::SetCurrentContext(previous);
    return style;
}

}  // namespace theme
