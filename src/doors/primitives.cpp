/*
 * Draws the skin's bevel as two nested 1-px rings through theme::crisp_ring, snapped to pixel
 * centres by bevel_edges, and fills gradients with ImGui's four-corner colour fill.
 */
#include "doors/primitives.h"

#include <imgui.h>

#include <cmath>

#include "doors/colors.h"
#include "theme/paint.h"

namespace doors {

BevelEdges bevel_edges(const gui::Rect& r) {
    // Example: x0 = 10.4 rounds to 10 and becomes 10.5, while x1 = 50.6 rounds to 51 and becomes
    // 50.5. A 1-px line then covers exactly one pixel column.
    return {std::round(r.x0) + 0.5f, std::round(r.y0) + 0.5f, std::round(r.x1) - 0.5f, std::round(r.y1) - 0.5f};
}

void bevel(ImDrawList* dl, const gui::Rect& r, bool raised) {
    BevelEdges e = bevel_edges(r);
    // Raised uses white and black on the outer ring and light and shade on the inner ring. Sunken
    // swaps both pairs.
    theme::crisp_ring(dl, e.x0, e.y0, e.x1, e.y1, raised ? kWhite : kShade, raised ? kBlack : kWhite);
    theme::crisp_ring(dl, e.x0 + 1, e.y0 + 1, e.x1 - 1, e.y1 - 1, raised ? kLight : kBlack, raised ? kShade : kLight);
}

void gradient(ImDrawList* dl, const gui::Rect& r, gui::Color left, gui::Color right) {
    // Corners clockwise from the top-left: left, right, right, left.
    dl->AddRectFilledMultiColor(theme::min_of(r), theme::max_of(r), left.to_imgui(), right.to_imgui(), right.to_imgui(),
                                left.to_imgui());
}

}  // namespace doors
