// What lies under the pointer: selected text, row characters, text columns and links.
#include "term/selection.h"
#include "term/terminal.h"

namespace term {

// Yields nullopt when the anchor and end give no ordered range or when the screen cannot be
// locked; otherwise the text comes from the locked screen for that range.
std::optional<std::string> Terminal::selected_text() const {
    auto range = ordered_selection(selection_anchor, selection_end);
    if (!range) return std::nullopt;
    auto screen = lock_screen();
    if (!screen) return std::nullopt;
    return selection_text(*screen, *range);
}

std::u32string Terminal::row_chars(uint16_t row) const {
    auto screen = lock_screen();
    return screen ? term::row_chars(*screen, row) : std::u32string();
}

// Only right-to-left views remap the column, through the locked screen's logical column for that
// row; if the screen cannot be locked, the visual cell is returned unchanged.
GridCell Terminal::logical_cell(GridCell cell, bool right_to_left) const {
    if (!right_to_left) return cell;
    auto screen = lock_screen();
    if (!screen) return cell;
    return {cell.row, logical_column(*screen, cell.row, cell.col)};
}

// Hands the row's text, the next row's text and the logical column to links::find. The final flag
// is true when the logical column equals the visual one.
std::optional<LinkHit> Terminal::link_at(GridCell cell, bool right_to_left) const {
    GridCell text_cell = logical_cell(cell, right_to_left);
    std::u32string row = row_chars(cell.row);
    std::optional<std::u32string> next;
    // Only a row with one below it passes that row as a continuation; on the last row find gets
    // nullopt.
    if (cell.row + 1 < rows) next = row_chars(uint16_t(cell.row + 1));
    auto found = links::find(row, next ? std::optional<std::u32string_view>(*next) : std::nullopt, text_cell.col, cwd_);
    if (!found) return std::nullopt;
    return LinkHit{std::move(found->link), uint16_t(found->start), uint16_t(found->end), text_cell.col == cell.col};
}

}  // namespace term
