#pragma once
// Where the floating notice goes: centred near the bottom of the window, above the taskbar.
#include "gui/layout.h"

namespace app {

inline constexpr float kNoticeTextWidth = 400, kNoticeMargin = 10;

// The notice's frame around text of `text_height` laid out at `line_height` a line, in `area`
// (the window above the taskbar). Its bottom edge is where a one-line notice's is, so a longer
// text grows upward; it never starts above the area's top.
gui::Rect notice_frame(const gui::Rect& area, float line_height, float text_height);

}  // namespace app
