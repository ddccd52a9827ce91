// The program's logo, the same picture as the window icon: a mesh of linked nodes over a quill,
// on a dark rounded square. Laid out on a 512 grid.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "painters/painters.h"

namespace app {

namespace {

// Node positions on the 512 grid. Each pair in kEdges indexes this array, so every index must stay
// below its seven entries.
const ImVec2 kNodes[] = {{150, 170}, {256, 120}, {362, 170}, {150, 300}, {256, 250}, {362, 300}, {256, 392}};
constexpr int kEdges[][2] = {{0, 1}, {1, 2}, {0, 4}, {1, 4}, {2, 4}, {0, 3},
                             {2, 5}, {3, 4}, {4, 5}, {3, 6}, {5, 6}, {4, 6}};

// Maps a 512-grid point to the screen as origin plus point times u. For example, u = 0.5 sends
// (256, 120) to (x + 128, y + 60).
struct Grid {
    float x, y, u;
    ImVec2 at(ImVec2 p) const { return {x + p.x * u, y + p.y * u}; }
};

// A leaf-shaped vane along its stem from the nib (bottom right) to the tip.
void quill(ImDrawList* dl, const Grid& g) {
    const ImVec2 nib{400, 430}, tip{110, 80};
    const ImVec2 along{tip.x - nib.x, tip.y - nib.y};
    float length = std::sqrt(along.x * along.x + along.y * along.y);
    // across is the stem direction turned a quarter turn and divided by length, giving a unit
    // normal for setting the vane's width off the stem.
    const ImVec2 across{along.y / length, -along.x / length};
    const ImU32 colour = IM_COL32(236, 229, 210, 255);
    dl->AddLine(g.at(nib), g.at(tip), colour, 8 * g.u);

    constexpr int kSteps = 16;
    std::array<ImVec2, 2 * kSteps + 2> outline;
    auto point = [&](float t, float d) {
        return g.at({nib.x + t * along.x + d * across.x, nib.y + t * along.y + d * across.y});
    };
    for (int i = 0; i <= kSteps; ++i) {
        // t runs from 0.12 to 1, so the vane starts a little way up from the nib. The width w is 0
        // at both ends and peaks at 46 when i = 8.
        float t = 0.12f + 0.88f * float(i) / kSteps;
        float w = 46 * std::sin(3.14159265f * float(i) / kSteps);
        outline[i] = point(t, w);
        // One side fills slots 0..16 outward and the other fills 33 down to 17. Walking the array
        // therefore goes up one edge and back down the other, giving the closed outline the convex
        // fill needs. That second side is 0.55 as wide.
        outline[2 * kSteps + 1 - i] = point(t, -0.55f * w);
    }
    dl->AddConvexPolyFilled(outline.data(), int(outline.size()), colour);
}

}  // namespace

void draw_logo(ImDrawList* dl, const gui::Rect& r) {
    float side = std::min(r.width(), r.height());
    // Centres the largest square in r. For r = 0..300 × 0..200: side 200, origin (50, 0), u ≈
    // 0.39.
    Grid g{(r.x0 + r.x1 - side) * 0.5f, (r.y0 + r.y1 - side) * 0.5f, side / 512.0f};
    // The vertex count before the background rect lets the shade call recolour only that rect's
    // vertices, with a vertical gradient from grid y 24 to y 488.
    int first = dl->VtxBuffer.Size;
    dl->AddRectFilled(g.at({24, 24}), g.at({488, 488}), IM_COL32(34, 35, 68, 255), 96 * g.u);
    ImGui::ShadeVertsLinearColorGradientKeepAlpha(dl, first, dl->VtxBuffer.Size, g.at({0, 24}), g.at({0, 488}),
                                                  IM_COL32(25, 29, 50, 255), IM_COL32(43, 42, 86, 255));
    // Draw order decides overlap: background, then quill, then edges, then nodes on top.
    quill(dl, g);
    for (const auto& e : kEdges)
        dl->AddLine(g.at(kNodes[e[0]]), g.at(kNodes[e[1]]), IM_COL32(90, 200, 220, 255), 12 * g.u);
    for (ImVec2 n : kNodes) {
        // The larger dark circle behind the 18-unit fill leaves an 8-unit dark ring around each
        // node.
        dl->AddCircleFilled(g.at(n), 26 * g.u, IM_COL32(30, 36, 60, 255));
        dl->AddCircleFilled(g.at(n), 18 * g.u, IM_COL32(250, 180, 70, 255));
    }
}

}  // namespace app
