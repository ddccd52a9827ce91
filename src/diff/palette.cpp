/*
 * Builds the fixed colour schemes once, in a function-local static, and selects one by index. Each
 * scheme is a name, ten hex colours and a light flag, and make turns these into a Palette.
 */
#include "diff/palette.h"

namespace diff {

namespace {

using gui::Color;

// Array positions follow Palette's colour fields: window, bar, raised, rule, text, dim, faint,
// highlight, added, removed. Swapping two entries here swaps their roles on screen.
constexpr Palette make(std::string_view name, std::array<std::uint32_t, 10> c, bool light) {
    return Palette{name,
                   Color::hex(c[0]),
                   Color::hex(c[1]),
                   Color::hex(c[2]),
                   Color::hex(c[3]),
                   Color::hex(c[4]),
                   Color::hex(c[5]),
                   Color::hex(c[6]),
                   Color::hex(c[7]),
                   Color::hex(c[8]),
                   Color::hex(c[9]),
                   light};
}

}  // namespace

const std::array<Palette, kPaletteCount>& palettes() {
    static const std::array<Palette, kPaletteCount> table = {
        make("Black and gold",
             {0x0a0a0a, 0x121212, 0x1e1e1c, 0x262624, 0xf3f3f1, 0xb4b4ae, 0x6f6f6b, 0xe8b54a, 0xe8b54a, 0x8c8c86},
             false),
        make("Classic green and red",
             {0x0d1117, 0x151b23, 0x212830, 0x30363d, 0xe6edf3, 0xa8b1bb, 0x6e7681, 0xe8b54a, 0x3fb950, 0xf85149},
             false),
        make("Blue and orange (easy for color blindness)",
             {0x101216, 0x171a20, 0x23272e, 0x2e333b, 0xeceef1, 0xa9b0ba, 0x6c747e, 0xe8b54a, 0x58a6ff, 0xf0883e},
             false),
        make("Light",
             {0xffffff, 0xf6f8fa, 0xeaeef2, 0xd0d7de, 0x1f2328, 0x59636e, 0x8c959f, 0xb07d12, 0x1a7f37, 0xcf222e},
             true),
    };
    return table;
}

// Indexes at or past kPaletteCount clamp to the last entry: with four palettes, index 7 selects
// entry 3.
const Palette& palette_at(std::uint8_t index) { return palettes()[index < kPaletteCount ? index : kPaletteCount - 1]; }

}  // namespace diff
