#pragma once
// The changes window's own colour schemes: it never takes the application theme's colours.
#include <array>
#include <cstdint>
#include <string_view>

#include "gui/color.h"

namespace diff {

struct Palette {
    std::string_view name;
    gui::Color window, bar, raised, rule, text, dim, faint, highlight, added, removed;
    bool light = false;

    // The border around the window and idle swatches: raised moved 18 % toward text.
    gui::Color border() const { return raised.lerp_to(text, 0.18f); }
};

inline constexpr std::size_t kPaletteCount = 4;

const std::array<Palette, kPaletteCount>& palettes();

// The palette an index selects; indexes past the table select its last entry.
const Palette& palette_at(std::uint8_t index);

}  // namespace diff
