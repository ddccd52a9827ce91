#pragma once
// The largest grid a terminal takes, whatever asks for it (a pane, a card of any size on the
// board, a saved number): more than the widest window holds at the smallest text size, while its
// cells, ours and libvterm's, stay within tens of megabytes. 65,535 × 65,535 cells would be 51 GB.
#include <cstdint>

namespace term {

inline constexpr uint16_t kMaxRows = 1000, kMaxCols = 2000;

// A grid's rows or columns as the model, the pty and the widget take them: at least one, at most
// the largest.
constexpr uint16_t grid_rows(uint16_t rows) { return rows < 1 ? 1 : rows > kMaxRows ? kMaxRows : rows; }
constexpr uint16_t grid_cols(uint16_t cols) { return cols < 1 ? 1 : cols > kMaxCols ? kMaxCols : cols; }

}  // namespace term
