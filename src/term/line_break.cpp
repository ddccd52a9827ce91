#include "term/line_break.h"

#include "utf8_text/utf8_text.h"

namespace term {

std::string_view inner_row(std::string_view row) {
    row = utf8_text::trim(row);
    constexpr std::string_view kEdge = "\u2502";
    while (row.starts_with(kEdge)) row = utf8_text::trim(row.substr(kEdge.size()));
    while (row.ends_with(kEdge)) row = utf8_text::trim(row.substr(0, row.size() - kEdge.size()));
    return row;
}

bool shows_line_break(const Screen& screen, std::string_view row_at_enter, std::string_view typed_after) {
    const std::string_view held = inner_row(row_at_enter);
    std::string_view without = held;  // the backslash that asked for it taken away, as claude does
    if (without.ends_with('\\')) without = utf8_text::trim(without.substr(0, without.size() - 1));
    const CursorPos cursor = screen.cursor();
    if (without.empty() || cursor.row == 0) return false;
    // Keys typed since may not all be drawn yet.
    if (!utf8_text::trim(typed_after).starts_with(inner_row(screen.live_row_unfaint(cursor.row, cursor.col))))
        return false;
    const std::string above = screen.live_row_unfaint(uint16_t(cursor.row - 1), screen.cols());
    if (inner_row(above) != held && inner_row(above) != without) return false;
    for (uint16_t r = cursor.row + 1; r < screen.rows(); ++r)
        if (!inner_row(screen.live_row_unfaint(r, screen.cols())).empty()) return true;
    return false;
}

}  // namespace term
