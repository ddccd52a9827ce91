#pragma once
// A large opaque fill done by clearing the framebuffer there instead of shading triangles: with
// software GL every shaded pixel costs, and a terminal pane's background was half of a frame. It
// keeps its place in the draw list's order, like any fill. Rounded corners are still shaded; a
// colour that is not opaque is filled as usual. Only the window's renderer carries it out: draw
// lists inspected without one (tests) hold the clear as a callback command, not as vertices.
#include <imgui.h>

#include "gui/color.h"
#include "gui/layout.h"

namespace gui {

void fill_cleared(ImDrawList* dl, const Rect& r, Color color, float rounding = 0);

}  // namespace gui
