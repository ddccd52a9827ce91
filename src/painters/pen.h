#pragma once
// Line art on a 24 × 24 grid scaled into a rectangle: the icons are drawn as shapes rather than
// textures, so they stay sharp at every size and cost a few dozen vertices.
#include <imgui.h>

#include <initializer_list>

#include "gui/color.h"
#include "gui/layout.h"

namespace app {

class Pen {
public:
    static constexpr float kGrid = 24.0f;
    static constexpr float kStroke = 1.75f;  // grid units

    Pen(ImDrawList* dl, const gui::Rect& r, gui::Color tint);

    ImVec2 at(float x, float y) const { return {x0_ + x * sx_, y0_ + y * sy_}; }

    void lines(std::initializer_list<ImVec2> grid_points, bool closed = false) const;
    void rect(float x0, float y0, float x1, float y1, float radius) const;
    void fill_rect(float x0, float y0, float x1, float y1, float radius) const;
    void circle(float cx, float cy, float radius) const;
    void dot(float cx, float cy, float radius) const;
    // Angles in radians, y pointing down; `width` in grid units (the pen's stroke by default).
    void arc(float cx, float cy, float radius, float from, float to, float width = kStroke) const;

private:
    ImDrawList* dl_;
    float x0_, y0_, sx_, sy_, unit_;
    ImU32 color_;
};

}  // namespace app
