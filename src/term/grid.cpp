#include "term/grid.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "term/grid_limits.h"

namespace term {

Grid::Grid(uint16_t rows, uint16_t cols)
    : rows_(grid_rows(rows)),
      cols_(grid_cols(cols)),
      ring_(rows_),
      cells_(size_t(rows_) * cols_),
      wrapped_(rows_, 0),
      used_(rows_, 0),
      damaged_(rows_, 1),
      digests_(rows_) {
    for (uint32_t i = 0; i < rows_; ++i) ring_[i] = i;
}

namespace {
static_assert(std::is_trivially_copyable_v<Cell>);

// std::fill stores one 12-byte cell at a time (and memset counts bytes); a line of them is
// erased on every scroll and erase: four cells at a time instead.
void fill_cells(Cell* cells, size_t n, const Cell& value) {
    if (n < 4) {
        for (size_t i = 0; i < n; ++i) cells[i] = value;
        return;
    }
    const Cell four[4] = {value, value, value, value};
    for (size_t i = 0; i + 4 < n; i += 4) std::memcpy(static_cast<void*>(cells + i), four, sizeof four);
    std::memcpy(static_cast<void*>(cells + n - 4), four, sizeof four);  // the last four, over some done
}
}  // namespace

void Grid::fill(uint16_t r, uint16_t from, uint16_t to, const Cell& blank) {
    if (to > cols_) to = cols_;
    if (from >= to) return;
    Cell* cells = row(r);
    uint16_t& used = used_[slot(r)];
    damaged_[slot(r)] = 1;
    if (blank == Cell{}) {
        // Past `used` the cells are empty already.
        if (from < used) fill_cells(cells + from, std::min(to, used) - from, blank);
        if (to >= used) used = std::min(used, from);
    } else {
        fill_cells(cells + from, size_t(to - from), blank);
        used = std::max(used, to);
    }
}

void Grid::clear_row(uint16_t r, const Cell& blank) {
    const uint32_t s = slot(r);
    uint16_t& used = used_[s];
    const bool empty = blank == Cell{};
    fill_cells(slot_cells(s), empty ? used : cols_, blank);  // past `used` the cells are empty already
    used = empty ? 0 : cols_;
    wrapped_[s] = 0;
    damaged_[s] = 1;
}

void Grid::clear(const Cell& blank) {
    fill_cells(cells_.data(), cells_.size(), blank);
    std::fill(wrapped_.begin(), wrapped_.end(), 0);
    std::fill(used_.begin(), used_.end(), blank == Cell{} ? 0 : cols_);
    std::fill(damaged_.begin(), damaged_.end(), 1);
}

void Grid::rotate_region(uint16_t top, uint16_t bottom, uint16_t by) {
    // Slot numbers of the region in row order, rotated, written back.
    scratch_.clear();
    for (uint16_t r = top; r < bottom; ++r) scratch_.push_back(slot(r));
    std::rotate(scratch_.begin(), scratch_.begin() + by, scratch_.end());
    for (uint16_t r = top; r < bottom; ++r) ring_[(start_ + r) % rows_] = scratch_[r - top];
}

void Grid::scroll_down(uint16_t top, uint16_t bottom, uint16_t n, const Cell& blank) {
    if (bottom > rows_) bottom = rows_;
    if (top >= bottom || n == 0) return;
    uint16_t height = bottom - top;
    if (n > height) n = height;
    if (top == 0 && bottom == rows_)
        start_ = uint16_t((start_ + rows_ - n) % rows_);
    else
        rotate_region(top, bottom, uint16_t(height - n));
    for (uint16_t r = top; r < top + n; ++r) clear_row(r, blank);
}

}  // namespace term
