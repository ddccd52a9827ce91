#pragma once
// The window's small shared painters and widgets: text shortening, frameless glyph buttons, the
// top bar's buttons, context-menu rows, the working loop, and the line-art icons. They read the
// theme's colours, keep nothing between frames and add a handful of shapes each.
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gui/color.h"
#include "gui/layout.h"
#include "theme/theme.h"

namespace app {

// At most n characters (code points, not bytes or display width): the text itself when it fits,
// else its first n − 1 characters and "…" (just "…" for n = 0 or 1).
std::string elide(std::string_view text, std::size_t n);

// A frameless button showing `glyph` at size 14 in text_dim, at least 20 × 20, with a hover text.
bool small_icon(std::string_view glyph, std::string_view hover_text, const theme::Theme& theme);

// The top bar's rounded button with a plus sign; the primary one is filled with `attention`.
bool toolbar_button(const theme::Theme& theme, std::string_view label, bool primary);
// Its width for a label (it is 26 high).
float toolbar_button_width(std::string_view label);

// One 270 × 30 row of a context menu. A disabled row is dimmed and never reports a click.
bool menu_item(const theme::Theme& theme, std::string_view glyph, std::string_view label,
               std::optional<std::string_view> shortcut, bool enabled, bool danger);

// A context menu's 7-point gap of a row's width with a 1-px rule in `border`.
void menu_separator(const theme::Theme& theme, float width = 270);

// Line icons drawn in the tint, scaled into r: "square-terminal", "message-square", "app-window",
// "layout-grid", "layout-dashboard". Any other name draws nothing.
void line_icon(ImDrawList* dl, std::string_view name, const gui::Rect& r, gui::Color tint);

// The settings pages' icons, the same way: "ic-palette", "ic-bot", "ic-bell", "ic-command",
// "ic-cloud", "ic-download".
void settings_icon(ImDrawList* dl, std::string_view name, const gui::Rect& r, gui::Color tint);

enum class Phone { Rotary, Handset };
// The call button's rotary phone and the hang-up button's handset, in the tint.
void draw_phone(ImDrawList* dl, Phone phone, const gui::Rect& r, gui::Color tint);

// The program's logo in the largest square centred on r.
void draw_logo(ImDrawList* dl, const gui::Rect& r);

// How often the moving status marks (sidebar, taskbar, pane header) ask for a frame: a working
// or waiting tab is worth a few frames a second, not sixty.
inline constexpr std::uint64_t kStatusFrameMs = 250;

// A figure eight lying on its side, size wide, with a bright head running one lap every 1.3 s
// and a fading tail a third of a lap long.
void draw_working_loop(ImDrawList* dl, ImVec2 centre, float size, gui::Color color, double seconds);

// A small file-tree glyph centred on r.
void draw_tree_icon(ImDrawList* dl, const gui::Rect& r, gui::Color color);

}  // namespace app
