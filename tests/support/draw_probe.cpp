/*
 * Finds the colour a screen pixel would show by walking every draw list's commands in order and
 * testing each indexed triangle against the point. Later hits overwrite earlier ones, so the last
 * triangle drawn wins.
 */
#include "support/draw_probe.h"

namespace testing_support {

std::optional<ImU32> topmost_colour(const ImDrawData& data, ImVec2 p) {
    const auto side = [](ImVec2 a, ImVec2 b, ImVec2 c) {
        // Twice the signed area of a, b, c; its sign tells which side of edge ab the point c lies
        // on.
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    };
    std::optional<ImU32> top;
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            const ImVec4& clip = cmd.ClipRect;
            if (cmd.UserCallback || p.x < clip.x || p.y < clip.y || p.x >= clip.z || p.y >= clip.w) continue;
            for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
                const ImDrawVert* v[3];
                for (int k = 0; k < 3; ++k)
                    v[k] = &list.VtxBuffer[int(cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + i) + k])];
                // Only the first two vertices' alpha is checked: a triangle whose first two
                // vertices are both fully transparent is treated as an anti-aliasing fringe and
                // skipped.
                if ((v[0]->col >> IM_COL32_A_SHIFT) == 0 && (v[1]->col >> IM_COL32_A_SHIFT) == 0) continue;
                const float d1 = side(v[0]->pos, v[1]->pos, p), d2 = side(v[1]->pos, v[2]->pos, p),
                            d3 = side(v[2]->pos, v[0]->pos, p);
                const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
                // The point is inside, or on an edge, when the three signs never disagree,
                // whichever way the triangle winds; the first vertex's colour stands for the whole
                // triangle.
                if (!(negative && positive)) top = v[0]->col;
            }
        }
    }
    return top;
}

}  // namespace testing_support
