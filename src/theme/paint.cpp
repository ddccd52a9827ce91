/*
 * Draws lines, rectangles and text onto an ImGui draw list at exactly the coordinates given. Crisp
 * lines are filled rectangles whose ends are snapped to whole pixels. The text functions fetch the
 * current font for the family and size, and do nothing, or measure a blank line, when none is
 * available.
 */
#include "theme/paint.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "gui/fonts.h"

namespace theme {

void segment(ImDrawList* dl, ImVec2 a, ImVec2 b, gui::Color color, float width) {
    if (color.a == 0) return;
    dl->PathLineTo(a);
    dl->PathLineTo(b);
    dl->PathStroke(color.to_imgui(), 0, width);
}

void crisp_segment(ImDrawList* dl, ImVec2 a, ImVec2 b, gui::Color color, float width) {
    float half = width * 0.5f;
    // The pixel i is on the line when its centre i + 0.5 lies in [start, end).
    auto first_pixel = [](float v) { return std::ceil(v - 0.5f); };
    // Any segment that is not vertical is drawn as horizontal at a.y. For a=(3.5,2.5), b=(3.5,6.5)
    // with width 1, the rectangle spans x 3..4 and y ceil(2)=2 to ceil(6)=6, which fills pixel
    // rows 2 to 5 and leaves out the end pixel.
    if (a.x == b.x)
        dl->AddRectFilled({a.x - half, first_pixel(std::min(a.y, b.y))}, {a.x + half, first_pixel(std::max(a.y, b.y))},
                          color.to_imgui());
    else
        dl->AddRectFilled({first_pixel(std::min(a.x, b.x)), a.y - half}, {first_pixel(std::max(a.x, b.x)), a.y + half},
                          color.to_imgui());
}

void crisp_ring(ImDrawList* dl, float x0, float y0, float x1, float y1, gui::Color top_left, gui::Color bottom_right) {
    crisp_segment(dl, {x0, y1}, {x0, y0}, top_left);
    crisp_segment(dl, {x0, y0}, {x1, y0}, top_left);
    crisp_segment(dl, {x1, y0}, {x1, y1}, bottom_right);
    // The extra half pixel pushes the end past x1's centre: with x1=9.5, first_pixel gives
    // ceil(9.5)=10 instead of 9, so pixel 9 is filled.
    crisp_segment(dl, {x0, y1}, {x1 + 0.5f, y1}, bottom_right);
}

void fill_rect(ImDrawList* dl, const gui::Rect& r, gui::Color color, float rounding) {
    dl->AddRectFilled(min_of(r), max_of(r), color.to_imgui(), rounding);
}

void outline_rect(ImDrawList* dl, const gui::Rect& r, gui::Color color, float rounding, float width) {
    dl->AddRect(min_of(r), max_of(r), color.to_imgui(), rounding, 0, width);
}

ImVec2 text_extent(std::string_view text, float size, gui::Family family) {
    ImFont* font = gui::Fonts::of_current().get(family, size);
    // Without a font the width is zero and the height is the requested size, so callers still lay
    // out one line of that height.
    if (!font) return {0, size};
    return font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
}

void text(ImDrawList* dl, ImVec2 anchor, Align align, std::string_view text, float size, gui::Color color,
          gui::Family family) {
    ImFont* font = gui::Fonts::of_current().get(family, size);
    if (!font || text.empty()) return;
    ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
    float x = align == Align::Left     ? anchor.x
              : align == Align::Centre ? anchor.x - extent.x * 0.5f
                                       : anchor.x - extent.x;
    // The top edge is anchor.y minus half the measured height, which centres the line vertically
    // on the anchor.
    dl->AddText(font, size, ImVec2(x, anchor.y - extent.y * 0.5f), color.to_imgui(), text.data(), text.data() + text.size());
}

}  // namespace theme
