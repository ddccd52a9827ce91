/*
 * Pen turns grid coordinates into screen points, using separate x and y scales taken from the
 * rectangle. Lengths that have no direction (radii, corner rounding, stroke widths) use the
 * smaller of the two scales, unit_, so circles stay round in a non-square rectangle. Each method
 * adds its shape to the draw list straight away, in the single tint. The path-based methods stroke
 * their path, which also clears it. Stroke widths never drop below one pixel.
 */
#include "painters/pen.h"

#include <algorithm>

namespace app {

Pen::Pen(ImDrawList* dl, const gui::Rect& r, gui::Color tint)
    : dl_(dl),
      x0_(r.x0),
      y0_(r.y0),
      sx_(r.width() / kGrid),
      sy_(r.height() / kGrid),
      unit_(std::min(sx_, sy_)),
      color_(tint.to_imgui()) {}

void Pen::lines(std::initializer_list<ImVec2> grid_points, bool closed) const {
    for (ImVec2 p : grid_points) dl_->PathLineTo(at(p.x, p.y));
    dl_->PathStroke(color_, closed ? ImDrawFlags_Closed : 0, std::max(kStroke * unit_, 1.0f));
}

void Pen::rect(float x0, float y0, float x1, float y1, float radius) const {
    dl_->PathRect(at(x0, y0), at(x1, y1), radius * unit_);
    dl_->PathStroke(color_, ImDrawFlags_Closed, std::max(kStroke * unit_, 1.0f));
}

void Pen::fill_rect(float x0, float y0, float x1, float y1, float radius) const {
    dl_->AddRectFilled(at(x0, y0), at(x1, y1), color_, radius * unit_);
}

void Pen::circle(float cx, float cy, float radius) const {
    dl_->AddCircle(at(cx, cy), radius * unit_, color_, 0, std::max(kStroke * unit_, 1.0f));
}

void Pen::dot(float cx, float cy, float radius) const { dl_->AddCircleFilled(at(cx, cy), radius * unit_, color_); }

void Pen::arc(float cx, float cy, float radius, float from, float to, float width) const {
    dl_->PathArcTo(at(cx, cy), radius * unit_, from, to);
    dl_->PathStroke(color_, 0, std::max(width * unit_, 1.0f));
}

}  // namespace app
