#pragma once
// Paints a screen's rows into an ImGui draw list: backgrounds and the selection under the text,
// text in runs of one colour, underlines and strike-through lines.
#include <optional>

#include <imgui.h>

#include "term/colors.h"
#include "term/screen.h"
#include "term/selection.h"

namespace term {

struct PaintParams {
    ImVec2 origin;  // top-left corner of cell (0, 0)
    float cell_width = 8, cell_height = 16;
    uint16_t rows = 0, cols = 0;
    ImFont* font = nullptr;
    float font_size = 13;
    const Palette* palette = nullptr;
    bool right_to_left = false;  // rows holding right-to-left characters are shown in visual order
    std::optional<SelectionRange> selection;
};

void paint_rows(ImDrawList* dl, const Screen& screen, const PaintParams& params);

// What a character without a glyph in the font is drawn as.
char32_t glyph_substitute(char32_t c);

}  // namespace term
