#pragma once
// The send control in the box's bottom-right corner: a labelled button in the large layout, a
// round arrow button otherwise.
#include <imgui.h>

#include "gui/layout.h"
#include "theme/theme.h"

namespace compose {

// `box` is the whole message box. `active`: there is something to send. The large button darkens
// while `pointer` is over it.
void draw_send_control(ImDrawList* dl, const gui::Rect& box, bool large, bool active, ImVec2 pointer,
                       const theme::Theme& theme);

// Whether a click at (x, y) lands on the send control; a little more generous than what is drawn
// so that near misses still send.
bool send_control_hit(const gui::Rect& box, bool large, float x, float y);

}  // namespace compose
