/*
 * Turns the mouse selection into text and maps clicked columns to text columns. ordered_selection
 * puts the two ends in order, and selection_text asks the screen for the text between them, then
 * trims each line. row_chars reads a shown row as one character per column, which logical_column
 * hands to bidi to find the text column behind a visual one.
 */
#include "term/selection.h"

#include <algorithm>
#include <vector>

#include "bidi/bidi.h"
#include "utf8_text/utf8_text.h"

namespace term {

std::optional<SelectionRange> ordered_selection(const std::optional<GridCell>& anchor,
                                                const std::optional<GridCell>& end) {
    if (!anchor || !end || *anchor == *end) return std::nullopt;
    return SelectionRange{std::min(*anchor, *end), std::max(*anchor, *end)};
}

std::string selection_text(const Screen& screen, const SelectionRange& range) {
    // Screen::text takes an exclusive end column, so the end cell is included by adding one;
    // clamping stops column 65535 from wrapping to 0.
    uint16_t end_col = uint16_t(std::min<int>(range.end.col + 1, 0xFFFF));
    std::string raw = screen.text({range.start.row, range.start.col}, {range.end.row, end_col});
    std::vector<std::string_view> lines;
    for (size_t pos = 0;;) {
        size_t nl = raw.find('\n', pos);
        lines.emplace_back(std::string_view(raw).substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    // Text ending in a line feed leaves an empty last piece, which would become a final empty
    // line.
    if (lines.back().empty()) lines.pop_back();
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.ends_with('\r')) line.remove_suffix(1);
        std::u32string chars = utf8_text::decode(line);
        while (!chars.empty() && utf8_text::is_white_space(chars.back())) chars.pop_back();
        if (i > 0) out += '\n';
        out += utf8_text::encode(chars);
    }
    return out;
}

std::u32string row_chars(const Screen& screen, uint16_t row) {
    std::u32string out(screen.cols(), U' ');
    RowView v = screen.row(row);
    for (uint16_t c = 0; c < v.count && c < out.size(); ++c) {
        const Cell& cell = v.cells[c];
        // Empty cells and right halves of wide characters stay spaces, so each index still matches
        // its column.
        if (char32_t ch = screen.base(cell); ch && !cell.has(kWideRight)) out[c] = ch;
    }
    return out;
}

uint16_t logical_column(const Screen& screen, uint16_t row, uint16_t col) {
    std::u32string chars = row_chars(screen, row);
    if (!bidi::has_rtl(chars)) return col;
    bidi::VisualOrder order = bidi::visual_order(chars, false);
    // Columns beyond the visual order map to themselves.
    return col < order.order.size() ? uint16_t(order.order[col]) : col;
}

}  // namespace term
