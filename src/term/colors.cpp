/*
 * Builds the 256-colour palette from the theme once, then resolves each cell's colours against it.
 * Bold brightening, inverse and dim are applied in that order.
 */
#include "term/colors.h"

#include "theme/theme.h"

namespace term {

const std::array<uint32_t, 16> kDarkBase = {
    0x1c1c1c, 0xef6b73, 0x7ed491, 0xe5c07b, 0x61afef, 0xc678dd, 0x56b6c2, 0xcfcfcf,
    0x5c6370, 0xff8a92, 0x98e6aa, 0xf0d197, 0x82c2ff, 0xd99bec, 0x7fd3de, 0xffffff,
};
const std::array<uint32_t, 16> kLightBase = {
    0x2a2a2e, 0xc8323a, 0x2f8a3c, 0x9a6b00, 0x2b62c9, 0x9a3ab0, 0x13808f, 0x6e6e78,
    0x8a8a94, 0xe0454d, 0x3ba34a, 0xb07d00, 0x3b76e0, 0xb04cc6, 0x1898a8, 0x18181b,
};

namespace {

// Cube levels: 0 stays 0, and the others run 95, 135 and so on up to 255 at 5.
uint8_t cube_level(int v) { return v == 0 ? 0 : uint8_t(55 + 40 * v); }

gui::Color resolve(const Color& c, const Palette& p) {
    if (c.kind() == Color::Kind::Rgb) return gui::Color::rgb(c.r(), c.g(), c.b());
    return p.indexed[c.index()];
}

}  // namespace

Palette palette_for(const theme::Theme& theme) {
    Palette p;
    const gui::Color& bg = theme.term_bg;
    // Light needs a light theme and a background whose channels sum above 384: 200,200,200 gives
    // 600 and picks the light table.
    p.light = theme.light && int(bg.r) + bg.g + bg.b > 384;
    const auto& base = p.light ? kLightBase : kDarkBase;
    for (int i = 0; i < 16; ++i) p.indexed[i] = gui::Color::hex(base[i]);
    for (int k = 0; k < 216; ++k)
        p.indexed[16 + k] = gui::Color::rgb(cube_level(k / 36), cube_level(k / 6 % 6), cube_level(k % 6));
    for (int i = 0; i < 24; ++i) {
        auto grey = uint8_t(8 + 10 * i);
        p.indexed[232 + i] = gui::Color::rgb(grey, grey, grey);
    }
    p.term_fg = theme.term_fg;
    p.term_bg = theme.term_bg;
    p.bold_default = p.light ? gui::Color::rgb(0, 0, 0) : gui::Color::rgb(255, 255, 255);
    p.selection = theme.accent.scaled(0.35f);
    return p;
}

CellColors cell_colors(const Cell& cell, const Palette& p) {
    CellColors out;
    bool bold = cell.has(kBold);
    if (cell.fg.is_default()) {
        out.fg = bold ? p.bold_default : p.term_fg;
    } else if (cell.fg.kind() == Color::Kind::Indexed && bold && cell.fg.index() < 8) {
        out.fg = p.indexed[cell.fg.index() + 8];
    } else {
        out.fg = resolve(cell.fg, p);
    }
    if (!cell.bg.is_default()) {
        out.bg = resolve(cell.bg, p);
        out.has_bg = true;
    }
    if (cell.has(kInverse)) {
        // With no background set, inverse paints the foreground behind the cell and uses the
        // terminal background as the text colour.
        if (!out.has_bg) {
            out.bg = out.fg;
            out.fg = p.term_bg;
            out.has_bg = true;
        } else {
            std::swap(out.fg, out.bg);
        }
    }
    if (cell.has(kDim)) out.fg = out.fg.scaled(0.6f);
    return out;
}

}  // namespace term
