#pragma once
// The context menus' shared behaviour: one look (rows of `menu_item`, no side padding, 1 point
// between rows), Escape closes them, and a right-click elsewhere opens the menu of what it lands
// on instead of only closing the open one.
#include <string_view>

#include "theme/theme.h"

namespace gui {
class FrameInput;
}

namespace app {

// Begins the popup `id` when it is open; Escape in `input` (taken from it, so no terminal sees
// it) closes it and everything opened from it. True: draw the rows, then end_context_menu.
bool begin_context_menu(const char* id, gui::FrameInput* input);
// `close`: a row was chosen, the whole menu closes.
void end_context_menu(bool close);

// A row that opens the popup `submenu_id` beside it while the pointer rests on it or clicks it.
// True when the submenu is open: draw its rows, then end_context_menu.
bool submenu_row(const theme::Theme& theme, std::string_view glyph, std::string_view label, const char* submenu_id);

// Called before anything is drawn: a right-click outside the open menus closes them now, so the
// row or terminal under the pointer sees the click and opens its own menu in this frame.
void close_menus_under_secondary_click();

}  // namespace app
