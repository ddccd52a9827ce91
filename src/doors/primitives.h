#pragma once
// The retro skin's edges and fills: the 3-D bevel and the horizontal two-colour gradient.
#include "gui/color.h"
#include "gui/layout.h"

struct ImDrawList;

namespace doors {

// The bevel's outer ring on pixel centres: each edge rounded to a whole pixel (halves away from
// zero), then moved half a pixel inwards.
struct BevelEdges {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const BevelEdges&) const = default;
};
BevelEdges bevel_edges(const gui::Rect& r);

// The 3-D edge just inside r: two 1-px rings, lit top-left when raised, lit bottom-right when
// sunken.
void bevel(ImDrawList* dl, const gui::Rect& r, bool raised);

// Fills r with a gradient from `left` to `right`; the colour varies only across.
void gradient(ImDrawList* dl, const gui::Rect& r, gui::Color left, gui::Color right);

}  // namespace doors
