/*
 * Converts, scales and blends 8-bit colours kept with premultiplied alpha, and gives ImGui
 * straight alpha; every channel result passes through one helper that rounds and clamps to 0..255.
 */
#include "gui/color.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace gui {

namespace {
// Clamps below zero, rounds half up and caps at 255: 127.5 gives 128, -3 gives 0, 300 gives 255.
std::uint8_t round_cap(float v) { return std::uint8_t(std::min(std::trunc(std::max(v, 0.0f) + 0.5f), 255.0f)); }
}  // namespace

Color Color::unmultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    float k = float(a) / 255.0f;
    // Straight to premultiplied: r 200 at alpha 128 gives 200 × 0.502 = 100.4, rounded to 100.
    return {round_cap(r * k), round_cap(g * k), round_cap(b * k), a};
}

Color Color::scaled(float f) const { return {round_cap(r * f), round_cap(g * f), round_cap(b * f), round_cap(a * f)}; }

Color Color::lerp_to(Color to, float t) const {
    auto mix = [t](std::uint8_t a, std::uint8_t b) { return round_cap(float(a) + (float(b) - float(a)) * t); };
    return {mix(r, to.r), mix(g, to.g), mix(b, to.b), mix(a, to.a)};
}

ImU32 Color::to_imgui() const {
    // Alpha 0 would divide by zero below, so any such colour is returned as fully transparent
    // black.
    if (a == 0) return 0;
    if (a == 255) return IM_COL32(r, g, b, 255);
    // Undoes the premultiply: r 100 at alpha 128 gives 100 × 1.992 = 199.2, rounded to 199.
    float k = 255.0f / float(a);
    return IM_COL32(round_cap(r * k), round_cap(g * k), round_cap(b * k), a);
}

}  // namespace gui
