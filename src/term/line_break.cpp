#include "term/line_break.h"

#include <array>

#include "utf8_text/utf8_text.h"

namespace term {

namespace {

// What agents draw beside their input: the sides of a box, a gutter.
constexpr std::array<std::string_view, 5> kEdges = {"\u2502", "\u2503", "\u2551", "\u258c", "\u2590"};

std::string_view without_backslash(std::string_view text) {
    text = utf8_text::trim(text);
    if (text.ends_with('\\')) text = utf8_text::trim(text.substr(0, text.size() - 1));
    return text;
}

// Whether `above` is the row that held `held` when Enter went, with nothing after it but the end of
// `line` that was not drawn yet then.
bool completes(std::string_view above, std::string_view held, std::string_view line) {
    if (!above.starts_with(held)) return false;
    const std::string_view rest = utf8_text::trim(above.substr(held.size()));
    return rest.empty() ? !held.empty() : line.ends_with(rest);
}

}  // namespace

std::string_view inner_row(std::string_view row) {
    row = utf8_text::trim(row);
    for (bool cut = true; cut;) {
        cut = false;
        for (std::string_view edge : kEdges) {
            if (row.starts_with(edge)) {
                row = utf8_text::trim(row.substr(edge.size()));
                cut = true;
            }
            if (row.ends_with(edge)) {
                row = utf8_text::trim(row.substr(0, row.size() - edge.size()));
                cut = true;
            }
        }
    }
    return row;
}

std::string before_cursor(const Screen& screen) {
    const CursorPos cursor = screen.cursor();
    return screen.live_row(cursor.row, cursor.col);
}

bool drawn_below_cursor(const Screen& screen) {
    for (uint16_t r = screen.cursor().row + 1; r < screen.rows(); ++r)
        if (!inner_row(screen.live_row_unfaint(r, screen.cols())).empty()) return true;
    return false;
}

bool shows_line_break(const Screen& screen, std::string_view row_at_enter, std::string_view typed,
                      std::string_view typed_after) {
    const CursorPos cursor = screen.cursor();
    if (cursor.row == 0) return false;
    // Keys typed since may not all be drawn yet.
    if (!utf8_text::trim(typed_after).starts_with(inner_row(before_cursor(screen)))) return false;
    const std::string above_row = screen.live_row_unfaint(uint16_t(cursor.row - 1), screen.cols());
    const std::string_view above = inner_row(above_row);
    const std::string_view held = inner_row(row_at_enter);
    const size_t line_start = typed.rfind('\n');
    const std::string_view line = line_start == std::string_view::npos ? typed : typed.substr(line_start + 1);
    bool holds = false;
    // The backslash that asked for it taken away, as claude does, or not.
    for (std::string_view h : {held, without_backslash(held)})
        for (std::string_view l : {utf8_text::trim(line), without_backslash(line)})
            holds = holds || completes(above, h, l);
    return holds && drawn_below_cursor(screen);
}

}  // namespace term
