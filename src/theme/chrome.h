#pragma once
// The parts of the style ImGui cannot draw itself: window shadows and the per-state outline of a
// widget we paint ourselves.
#include "gui/layout.h"
#include "theme/style.h"

struct ImDrawList;

namespace theme {

// The shadow outside `window`: the window's rectangle moved by the offset, without the part the
// window covers (an L along its right and bottom edges). Nothing for a transparent shadow.
void draw_shadow(ImDrawList* dl, const gui::Rect& window, const Shadow& shadow);

// A widget's frame in one state: fill (the weak fill for buttons) and outline, rounded.
void draw_widget_frame(ImDrawList* dl, const gui::Rect& r, const WidgetLook& look, bool button);

}  // namespace theme
