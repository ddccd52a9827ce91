#pragma once
// Drawing helpers the theme's painters share. Coordinates are taken as given: ImGui's AddLine
// shifts by half a pixel, these do not, so shapes land where the layout computed them.
#include <imgui.h>

#include <string_view>

#include "gui/color.h"
#include "gui/fonts.h"
#include "gui/layout.h"

namespace theme {

// A straight anti-aliased line from a to b.
void segment(ImDrawList* dl, ImVec2 a, ImVec2 b, gui::Color color, float width);
// A horizontal or vertical line between pixel centres, without anti-aliasing: it fills the
// pixels whose centres lie on it, the end point's own pixel excluded. Drawn as a rectangle with
// whole-pixel edges, so no rasteriser tie-break decides an edge pixel.
void crisp_segment(ImDrawList* dl, ImVec2 a, ImVec2 b, gui::Color color, float width = 1.0f);

// Four crisp 1-px lines through the pixel centres x0..x1 and y0..y1: left and top in `top_left`,
// right and bottom in `bottom_right`. The bottom line runs half a pixel further so that it covers
// the bottom-right corner pixel.
void crisp_ring(ImDrawList* dl, float x0, float y0, float x1, float y1, gui::Color top_left, gui::Color bottom_right);

void fill_rect(ImDrawList* dl, const gui::Rect& r, gui::Color color, float rounding = 0.0f);
void outline_rect(ImDrawList* dl, const gui::Rect& r, gui::Color color, float rounding, float width);

inline ImVec2 min_of(const gui::Rect& r) { return {r.x0, r.y0}; }
inline ImVec2 max_of(const gui::Rect& r) { return {r.x1, r.y1}; }
inline ImVec2 centre_of(const gui::Rect& r) { return {(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f}; }

enum class Align { Left, Centre, Right };

// The laid-out size of one line of text.
ImVec2 text_extent(std::string_view text, float size, gui::Family family = gui::Family::Proportional);

// One line of text, vertically centred on anchor.y; anchor.x is its left edge, centre or right
// edge by `align`.
void text(ImDrawList* dl, ImVec2 anchor, Align align, std::string_view text, float size, gui::Color color,
          gui::Family family = gui::Family::Proportional);

}  // namespace theme
