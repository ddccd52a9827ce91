#include <imgui.h>

#include <array>
#include <cmath>

#include "painters/painters.h"
#include "theme/paint.h"

namespace app {

namespace {

constexpr float kTau = 6.28318530718f;

// A lemniscate lying on its side, h wide on each side of the centre.
ImVec2 lemniscate(ImVec2 c, float h, float angle) {
    float s = std::sin(angle), k = std::cos(angle) / (1.0f + s * s);
    return {c.x + h * k, c.y + h * s * k};
}

}  // namespace

void draw_working_loop(ImDrawList* dl, ImVec2 c, float size, gui::Color color, double seconds) {
    float h = size / 2;
    gui::Color track = color.scaled(0.22f);
    if (track.a > 0) {
        // 48 points and a closing segment: the 49th point of the lap is the first one again.
        std::array<ImVec2, 48> points;
        for (int j = 0; j < 48; ++j) points[j] = lemniscate(c, h, kTau * float(j) / 48.0f);
        dl->AddPolyline(points.data(), int(points.size()), track.to_imgui(), ImDrawFlags_Closed, 1.1f);
    }
    double lap = seconds / 1.3;
    float head = float(lap - std::floor(lap)) * kTau;
    constexpr int kPieces = 16;
    const float tail = kTau / 3;
    for (int i = 0; i < kPieces; ++i) {
        ImVec2 a = lemniscate(c, h, head - float(i) / kPieces * tail);
        ImVec2 b = lemniscate(c, h, head - float(i + 1) / kPieces * tail);
        theme::segment(dl, a, b, color.scaled(1.0f - float(i) / kPieces), 1.5f);
    }
}

void draw_tree_icon(ImDrawList* dl, const gui::Rect& r, gui::Color k) {
    ImVec2 c = theme::centre_of(r);
    theme::segment(dl, {c.x - 5, c.y - 4}, {c.x + 4, c.y - 4}, k, 1.3f);
    theme::segment(dl, {c.x - 3, c.y - 4}, {c.x - 3, c.y + 4}, k.scaled(0.6f), 1.0f);
    theme::segment(dl, {c.x - 1, c.y}, {c.x + 5, c.y}, k, 1.3f);
    theme::segment(dl, {c.x - 1, c.y + 4}, {c.x + 5, c.y + 4}, k, 1.3f);
}

}  // namespace app
