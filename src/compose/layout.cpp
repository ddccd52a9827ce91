/*
 * Lays out the box's text in stages. One advance is taken per character, with zero for line feeds.
 * The text is split at line feeds into logical lines, each line's direction comes from its first
 * strong character, and wrap_line cuts each line into rows. The rows then get y positions, the
 * cursor's row is found, and the first visible row is chosen so that row stays in view. Only the
 * visible rows are placed in visual order by place. caret_x and index_at then read those placed
 * glyphs.
 */
#include "compose/layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "bidi/bidi.h"
#include "compose/direction.h"

namespace compose {

namespace {

// `h` and `v` become the layout's h_inset and v_inset.
struct Insets {
    float h, v;
    float send_room;  // taken off the wrap width for the send control
};

// For a large box 600 wide, the wrap width is 600 - 2*16 - 84 = 484.
Insets insets_for(bool large) { return large ? Insets{16, 14, 84} : Insets{10, 7, 26}; }

// Sums advances over [from, to); it needs from <= to <= advances.size().
float width_of(const std::vector<float>& advances, std::size_t from, std::size_t to) {
    return std::accumulate(advances.begin() + std::ptrdiff_t(from), advances.begin() + std::ptrdiff_t(to), 0.0f);
}

// The rows of the logical line [from, to): a row that would grow past the wrap width ends after
// its last space (not counting its first character), else before the character that overflowed.
void wrap_line(std::u32string_view text, const std::vector<float>& advances, std::size_t from, std::size_t to, bool rtl,
               float wrap_width, std::vector<Line>& rows) {
    std::size_t start = from;
    float width = 0;
    for (std::size_t i = from; i < to;) {
        // The i > start test means a character wider than the whole wrap width still gets a row of
        // its own instead of looping forever.
        if (width + advances[i] > wrap_width && i > start) {
            std::size_t end = i;
            // The search stops above `start`, so a leading space never ends a row. A trailing
            // space stays on the row it ends.
            for (std::size_t j = i - 1; j > start; --j) {
                if (text[j] == U' ') {
                    end = j + 1;
                    break;
                }
            }
            rows.push_back({.glyphs = {},
                            .start = start,
                            .end = end,
                            .width = width_of(advances, start, end),
                            .y = 0,
                            .rtl = rtl});
            start = end;
            // Widths 10 each, wrap width 35, text "ab cd": at i=3 the width would be 40, the space
            // at 2 gives the row [0,3), and the width restarts as width_of(3,3)=0.
            width = width_of(advances, start, i);
            continue;  // the overflowing character again, on the new row
        }
        width += advances[i++];
    }
    // The last row is always pushed, so an empty logical line yields one empty row [from, from).
    rows.push_back({.glyphs = {}, .start = start, .end = to, .width = width, .y = 0, .rtl = rtl});
}

void place(Line& row, std::u32string_view text, const std::vector<float>& advances, float wrap_width) {
    std::u32string_view chars = text.substr(row.start, row.end - row.start);
    // visual_order lists the row's logical offsets in display order, and levels gives each
    // offset's embedding level.
    bidi::VisualOrder order = bidi::visual_order(chars, row.rtl);
    // Right-to-left rows end at the wrap width's right edge.
    float x = row.rtl ? std::max(wrap_width - row.width, 0.0f) : 0.0f;
    row.glyphs.reserve(chars.size());
    for (std::uint32_t logical : order.order) {
        std::size_t index = row.start + logical;
        row.glyphs.push_back({.index = index,
                              .ch = chars[logical],
                              .x = x,
                              .advance = advances[index],
                              .rtl = order.levels[logical] % 2 == 1});
        x += advances[index];
    }
}

std::size_t least_rows(bool large) { return large ? 2 : 1; }

}  // namespace

// Twelve rows, small box, row height 16: clamped to 8, so 2*7 + 18*8 = 158.
float box_height(std::size_t rows, bool large, float row_height) {
    const std::size_t shown = std::clamp(rows, least_rows(large), kMaxVisibleRows);
    return 2 * insets_for(large).v + (row_height + 2) * float(shown);
}

Layout lay_out(std::u32string_view text, std::size_t cursor, std::size_t first_row, bool large, float width,
               float row_height, const Advance& advance) {
    Layout out;
    Insets insets = insets_for(large);
    out.h_inset = insets.h;
    out.v_inset = insets.v;
    out.wrap_width = std::max(width - 2 * insets.h - insets.send_room, 40.0f);
    out.line_height = row_height + 2;
    out.cursor = std::min(cursor, text.size());

    std::vector<float> advances(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) advances[i] = text[i] == U'\n' ? 0.0f : advance(text[i]);
    // A trailing line feed makes one more, empty line. For "a\n", the second pass has from=2 and
    // to=2, pushes an empty row, then stops.
    for (std::size_t from = 0;;) {
        std::size_t to = std::min(text.find(U'\n', from), text.size());
        bool rtl = is_rtl_line(text.substr(from, to - from));
        wrap_line(text, advances, from, to, rtl, out.wrap_width, out.rows);
        if (to == text.size()) break;
        from = to + 1;
    }
    for (std::size_t k = 0; k < out.rows.size(); ++k) out.rows[k].y = float(k) * out.line_height;

    // The end bound is inclusive, so a cursor at a wrap boundary belongs to the earlier row.
    // Without a match, the search stops at the last row.
    while (out.cursor_row + 1 < out.rows.size() &&
           !(out.rows[out.cursor_row].start <= out.cursor && out.cursor <= out.rows[out.cursor_row].end))
        ++out.cursor_row;
    out.visible = std::max(std::min(out.rows.size(), kMaxVisibleRows), least_rows(large));
    // Scroll only as far as the cursor's row needs, and never past the last row.
    std::size_t first = std::min(first_row, out.cursor_row);
    // With first_row 0, cursor row 10 and 8 visible, the first row becomes 3.
    if (out.cursor_row >= first + out.visible) first = out.cursor_row + 1 - out.visible;
    // This never scrolls past the last row. With 12 rows and 8 visible, the top is at most 4; with
    // fewer rows than visible, it is 0.
    out.first_visible = std::min(first, out.rows.size() - std::min(out.rows.size(), out.visible));
    out.height = box_height(out.visible, large, row_height);
    std::size_t last = std::min(out.first_visible + out.visible, out.rows.size());
    for (std::size_t k = out.first_visible; k < last; ++k) place(out.rows[k], text, advances, out.wrap_width);
    return out;
}

float Layout::caret_x() const {
    const Line& row = rows[cursor_row];
    // An empty row puts the caret at its reading start: the right edge for right-to-left, 0
    // otherwise.
    if (row.start == row.end) return row.rtl ? wrap_width : 0.0f;
    for (const Glyph& g : row.glyphs)
        if (g.index == cursor) return g.rtl ? g.x + g.advance : g.x;
    // At the row's end: the far edge of the last character.
    for (const Glyph& g : row.glyphs)
        if (g.index + 1 == cursor) return g.rtl ? g.x : g.x + g.advance;
    return 0.0f;
}

std::size_t Layout::index_at(float x, float y) const {
    std::size_t last_shown = std::min(first_visible + visible, rows.size()) - 1;
    // A y above or below the shown rows is clamped to the first or last shown row.
    std::size_t r = first_visible + std::size_t(std::max(std::floor(y / line_height), 0.0f));
    const Line& row = rows[std::min(r, last_shown)];
    if (row.glyphs.empty()) return row.rtl ? row.end : row.start;
    std::size_t best = row.start;
    float nearest = INFINITY;
    for (const Glyph& g : row.glyphs) {
        float to_left = std::fabs(x - g.x), to_right = std::fabs(x - (g.x + g.advance));
        // Each glyph's two edges are candidates. For a right-to-left glyph the left edge lies
        // logically after it, hence index + 1.
        if (to_left < nearest) nearest = to_left, best = g.rtl ? g.index + 1 : g.index;
        if (to_right < nearest) nearest = to_right, best = g.rtl ? g.index : g.index + 1;
    }
    return std::min(best, row.end);
}

}  // namespace compose
