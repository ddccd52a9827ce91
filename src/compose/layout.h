#pragma once
// The box's layout, rebuilt every frame: wrapping at spaces, 1 to 8 visible rows, visual order of
// each row, and the mapping between character indices and x positions for the caret and clicks.
// Widths come from an injected function so tests can lay out without fonts.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace compose {

using Advance = std::function<float(char32_t)>;

constexpr std::size_t kMaxVisibleRows = 8;

struct Glyph {
    std::size_t index = 0;  // into the text
    char32_t ch = 0;
    float x = 0;  // from the text's left edge
    float advance = 0;
    bool rtl = false;  // runs right to left (odd level)
};

// One visual row. Glyphs are in visual order and filled only for the rows that are shown.
struct Line {
    std::vector<Glyph> glyphs;
    std::size_t start = 0, end = 0;  // the row's characters are [start, end)
    float width = 0;
    float y = 0;
    bool rtl = false;  // its logical line reads right to left
};

struct Layout {
    float h_inset = 0, v_inset = 0;
    float wrap_width = 0;
    float line_height = 0;
    std::vector<Line> rows;
    std::size_t cursor = 0;  // clamped to the text
    std::size_t cursor_row = 0;
    std::size_t first_visible = 0, visible = 1;
    float height = 0;

    // The caret's x from the text's left edge, within the cursor's row.
    float caret_x() const;
    // The index a click at (x, y) from the text's top-left selects.
    std::size_t index_at(float x, float y) const;
};

// The height of a box that shows `rows` rows of a font `row_height` high: an empty box shows
// one, two in the large layout.
float box_height(std::size_t rows, bool large, float row_height);

// `width` is the box's; `row_height` the font's (the line height is 2 more). `first_row` is the
// top row shown last time: the view keeps it until the cursor's row would leave the view.
Layout lay_out(std::u32string_view text, std::size_t cursor, std::size_t first_row, bool large, float width,
               float row_height, const Advance& advance);

}  // namespace compose
