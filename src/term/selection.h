#pragma once
// The mouse selection, and the screen queries that work on what the view shows: the characters
// of a row and the text column behind a clicked cell of a right-to-left row.
#include <optional>
#include <string>

#include "term/grid_cell.h"
#include "term/screen.h"

namespace term {

// A selection with its ends in order; both ends are inside it, and whole rows in between.
struct SelectionRange {
    GridCell start, end;
    bool contains(uint16_t row, uint16_t col) const {
        GridCell c{row, col};
        return start <= c && c <= end;
    }
};

// None unless both ends are set and differ.
std::optional<SelectionRange> ordered_selection(const std::optional<GridCell>& anchor,
                                                const std::optional<GridCell>& end);

// The selected text: rows joined by LF except where a row wraps onto the next, trailing blanks
// of every line dropped, no final empty line.
std::string selection_text(const Screen& screen, const SelectionRange& range);

// One character per column: the cell's character (without its combining marks), a space for an
// empty cell and for the right half of a wide character.
std::u32string row_chars(const Screen& screen, uint16_t row);

// The text column shown at a column of a row that holds right-to-left characters (in visual
// order, paragraph left to right); other rows map to themselves.
uint16_t logical_column(const Screen& screen, uint16_t row, uint16_t col);

}  // namespace term
