#pragma once
// The colours a terminal cell is painted in, resolved against the theme once per frame.
#include <array>
#include <cstdint>

#include "gui/color.h"
#include "term/cell.h"

namespace theme {
struct Theme;
}

namespace term {

// The 16 base colours: one table for dark backgrounds, one for light ones.
extern const std::array<uint32_t, 16> kDarkBase;
extern const std::array<uint32_t, 16> kLightBase;

struct Palette {
    std::array<gui::Color, 256> indexed;  // base table, 6×6×6 cube, greys
    gui::Color term_fg, term_bg;
    gui::Color bold_default;  // default foreground of bold text
    gui::Color selection;
    bool light = false;  // the light base table is in use
};

// The light table only for a light theme whose terminal background is light too.
Palette palette_for(const theme::Theme& theme);

struct CellColors {
    gui::Color fg;
    gui::Color bg;
    bool has_bg = false;  // false: the terminal background shows
};

CellColors cell_colors(const Cell& cell, const Palette& palette);

}  // namespace term
