#include "theme/chrome.h"

#include <algorithm>

#include "theme/paint.h"

namespace theme {

void draw_shadow(ImDrawList* dl, const gui::Rect& w, const Shadow& shadow) {
    if (shadow.color.a == 0 || (shadow.dx <= 0 && shadow.dy <= 0)) return;
    gui::Rect moved{w.x0 + shadow.dx, w.y0 + shadow.dy, w.x1 + shadow.dx, w.y1 + shadow.dy};
    // Right strip, then the bottom strip left of it; they do not overlap, so the alpha is even.
    if (shadow.dx > 0)
        fill_rect(dl, {std::max(w.x1, moved.x0), moved.y0, moved.x1, std::min(w.y1, moved.y1)}, shadow.color);
    if (shadow.dy > 0) fill_rect(dl, {moved.x0, std::max(w.y1, moved.y0), moved.x1, moved.y1}, shadow.color);
}

void draw_widget_frame(ImDrawList* dl, const gui::Rect& r, const WidgetLook& look, bool button) {
    fill_rect(dl, r, button ? look.weak_fill : look.fill, look.rounding);
    if (look.outline.width > 0) outline_rect(dl, r, look.outline.color, look.rounding, look.outline.width);
}

}  // namespace theme
