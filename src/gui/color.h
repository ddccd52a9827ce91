#pragma once
// Colours as the window computes them: 8-bit sRGB with premultiplied alpha. Dimming or
// brightening multiplies each channel and rounds; ImGui gets straight alpha when painting.
#include <cstdint>

using ImU32 = unsigned int;

namespace gui {

struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;  // premultiplied

    static constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }
    static constexpr Color hex(std::uint32_t rgb) {
        return {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 255};
    }
    static constexpr Color premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        return {r, g, b, a};
    }
    // From straight alpha: each channel × alpha / 255, rounded.
    static Color unmultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
    static constexpr Color transparent() { return {0, 0, 0, 0}; }

    // Each of the four channels × f, rounded to nearest (add 0.5, truncate), capped at 255.
    Color scaled(float f) const;

    // Each channel moved the share t of the way to `to`, rounded to nearest (gamma space).
    Color lerp_to(Color to, float t) const;

    // Straight-alpha colour for ImGui's draw lists.
    ImU32 to_imgui() const;

    bool operator==(const Color&) const = default;
};

}  // namespace gui
