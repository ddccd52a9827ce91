#pragma once
// The top bar's geometry: its rows, the room the chip strip gets, and a chip's close box.
#include "gui/layout.h"

namespace app {

inline constexpr float kProjectRowHeight = 26.0f;
inline constexpr float kTopbarRowGap = 4.0f;
inline constexpr float kTabStripHeight = 28.0f;
// Room kept for the new-tab buttons at the least, even when they measure less.
inline constexpr float kNewTabButtonsRoom = 190.0f;

// The height of the top bar's contents: the project row and the tab strip with an active
// project, else the one row with the product name.
float topbar_row_height(bool active_project);

// How wide the sideways-scrolling chip strip may be beside buttons of `buttons_width`: never
// negative, and never over them.
float tab_strip_width(float available, float buttons_width);

// The 16 × 16 close box of a chip, centred 12 px in from its right end.
gui::Rect chip_close_box(const gui::Rect& chip);

// Edges included, unlike gui::Rect::contains.
bool inside_or_on(const gui::Rect& r, float x, float y);

}  // namespace app
