// How an icon's colour reads: dark or light line art on a transparent ground can vanish on a
// theme of its own tone, so the sidebar inverts it or puts a plate behind it.
#include <algorithm>

#include "project_icon/project_icon.h"

namespace project_icon {

InkReading ink_of(const Pixels& pixels) {
    std::uint64_t n = 0, transparent = 0, opaque = 0, colourful = 0, light = 0, dark = 0;
    for (std::size_t i = 0; i + 3 < pixels.rgba.size(); i += 4, ++n) {
        const float a = pixels.rgba[i + 3];
        if (a < 40) {
            ++transparent;
            continue;
        }
        ++opaque;
        float c[3];
        for (int k = 0; k < 3; ++k) c[k] = std::min(255.0f, pixels.rgba[i + k] * 255.0f / a);
        const float lum = 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
        const float sat = std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
        if (sat > 50) ++colourful;
        if (lum > 100 || sat > 60) ++light;
        if (lum < 160 || sat > 60) ++dark;
    }
    const double total = double(std::max<std::uint64_t>(n, 1));
    if (opaque / total > 0.55 || opaque == 0 || transparent / total < 0.2) return {Ink::Neither, false};
    const bool one_colour = double(colourful) / double(opaque) < 0.05;
    if (double(light) / double(opaque) < 0.08) return {Ink::Dark, one_colour};
    if (double(dark) / double(opaque) < 0.08) return {Ink::Light, one_colour};
    return {Ink::Neither, one_colour};
}

Pixels flipped(const Pixels& pixels) {
    Pixels out = pixels;
    for (std::size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
        const std::uint8_t a = out.rgba[i + 3];
        for (int k = 0; k < 3; ++k) out.rgba[i + k] = out.rgba[i + k] > a ? 0 : std::uint8_t(a - out.rgba[i + k]);
    }
    return out;
}

}  // namespace project_icon
