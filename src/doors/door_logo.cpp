/*
 * Paints the logo with filled rects and quads on a 16-unit square grid. It draws the frame, the
 * bright doorway and a trapezoid of light spilling onto the floor, then the opened leaf with its
 * outline, two recessed panels and a knob, each shape over the ones before it.
 */
#include "doors/door_logo.h"

#include <imgui.h>

#include <algorithm>

#include "gui/color.h"

namespace doors {

void door_logo(ImDrawList* dl, const gui::Rect& r) {
    float side = std::min(r.width(), r.height());
    // Centres the square in r. For r from (0,0) to (100,60), side is 60, x = (0+100-60)/2 = 20 and
    // y = 0.
    float x = (r.x0 + r.x1 - side) * 0.5f;
    float y = (r.y0 + r.y1 - side) * 0.5f;
    float u = side / 16.0f;
    auto at = [&](float gx, float gy) { return ImVec2(x + gx * u, y + gy * u); };
    auto col = [](std::uint32_t hex) { return gui::Color::hex(hex).to_imgui(); };

    dl->AddRectFilled(at(3, 1), at(13, 15), col(0x3a2410));                          // frame
    dl->AddRectFilled(at(4, 2), at(12, 15), col(0xfff3c4));                          // doorway
    dl->AddQuadFilled(at(4, 15), at(12, 15), at(15, 16), at(2, 16), col(0xffe28a));  // light on the floor
    ImVec2 leaf[4] = {at(4, 2), at(9, 3.5f), at(9, 15.5f), at(4, 15)};
    dl->AddQuadFilled(leaf[0], leaf[1], leaf[2], leaf[3], col(0xe8b54a));
    // The outline width and the knob radius never drop below 1 px, so they stay visible once u
    // falls under about 1.7 px.
    dl->AddQuad(leaf[0], leaf[1], leaf[2], leaf[3], col(0x6a4510), std::max(0.6f * u, 1.0f));
    dl->AddQuadFilled(at(5, 3.6f), at(8, 4.4f), at(8, 8.6f), at(5, 8.2f), col(0xc8902a));
    dl->AddQuadFilled(at(5, 9.4f), at(8, 9.8f), at(8, 14.2f), at(5, 13.9f), col(0xc8902a));
    dl->AddCircleFilled(at(8.2f, 9.2f), std::max(0.7f * u, 1.0f), col(0x4a3008));  // knob
}

}  // namespace doors
