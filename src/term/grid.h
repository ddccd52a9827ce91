#pragma once
// A screen's cells. Rows live in storage slots reached through a ring of slot
// numbers: a full-height scroll only moves the ring's start, a scroll region
// permutes slot numbers; cells are never copied to scroll. Each slot remembers the digest of its
// text until its cells change (the damage), so the screen's text is judged by the rows that changed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "term/cell.h"
#include "term/text_digest.h"

namespace term {

class Grid {
public:
    // A row's text as last worked out; `ends_line`: its trailing blanks were dropped (a row that
    // does not continue on the next).
    struct RowDigest {
        TextDigest text;
        bool ends_line = false;
    };

    // Sized between one cell and the largest grid (grid_limits.h), whatever is asked.
    Grid(uint16_t rows, uint16_t cols);

    uint16_t rows() const { return rows_; }
    uint16_t cols() const { return cols_; }

    Cell* row(uint16_t r) { return &cells_[size_t(slot(r)) * cols_]; }
    const Cell* row(uint16_t r) const { return &cells_[size_t(slot(r)) * cols_]; }
    // The storage slot of a row; it follows the line's content through scrolls.
    uint32_t slot(uint16_t r) const {
        uint32_t i = uint32_t(start_) + r;  // start_ and r are below rows_: no division needed
        return ring_[i >= rows_ ? i - rows_ : i];
    }
    Cell* slot_cells(uint32_t slot) { return &cells_[size_t(slot) * cols_]; }
    bool wrapped(uint16_t r) const { return wrapped_[slot(r)]; }
    // Cells at and after this column are empty (Cell{}); lets scrolling and storing skip them.
    uint16_t used(uint16_t r) const { return used_[slot(r)]; }
    // Call after writing cells [.., to) of a row through row().
    void touch(uint16_t r, uint16_t to) { touch_slot(slot(r), to); }
    void touch_slot(uint32_t slot, uint16_t to) {
        damaged_[slot] = 1;
        uint16_t& u = used_[slot];
        if (to > u) u = to > cols_ ? cols_ : to;
    }
    // The row's remembered digest; none once its cells changed since it was stored.
    const RowDigest* digest(uint16_t r) const {
        uint32_t s = slot(r);
        return damaged_[s] ? nullptr : &digests_[s];
    }
    void set_digest(uint16_t r, const RowDigest& d) {
        uint32_t s = slot(r);
        digests_[s] = d;
        damaged_[s] = 0;
    }
    void set_wrapped(uint16_t r, bool on) { wrapped_[slot(r)] = on; }
    void set_slot_wrapped(uint32_t slot, bool on) { wrapped_[slot] = on; }

    void fill(uint16_t r, uint16_t from, uint16_t to, const Cell& blank);
    // The whole row, no longer wrapped.
    void clear_row(uint16_t r, const Cell& blank);
    void clear(const Cell& blank);

    // Moves rows [top, bottom) up by n (content goes towards the top); `gone(r)` is called for
    // each row about to leave the top before it is reused. The n rows at the bottom get `blank`.
    template <class Gone>
    void scroll_up(uint16_t top, uint16_t bottom, uint16_t n, const Cell& blank, Gone&& gone);
    // Moves rows [top, bottom) down by n; the n rows at the top get `blank`.
    void scroll_down(uint16_t top, uint16_t bottom, uint16_t n, const Cell& blank);

private:
    void rotate_region(uint16_t top, uint16_t bottom, uint16_t by);

    uint16_t rows_, cols_;
    uint16_t start_ = 0;
    std::vector<uint32_t> ring_;
    std::vector<Cell> cells_;
    std::vector<uint8_t> wrapped_;
    std::vector<uint16_t> used_;
    std::vector<uint8_t> damaged_;  // the slot's cells changed since its digest was stored
    std::vector<RowDigest> digests_;
    std::vector<uint32_t> scratch_;
};

template <class Gone>
void Grid::scroll_up(uint16_t top, uint16_t bottom, uint16_t n, const Cell& blank, Gone&& gone) {
    if (bottom > rows_) bottom = rows_;
    if (top >= bottom || n == 0) return;
    uint16_t height = bottom - top;
    if (n > height) n = height;
    for (uint16_t r = top; r < top + n; ++r) gone(r);
    if (top == 0 && bottom == rows_)
        start_ = uint16_t((start_ + n) % rows_);
    else
        rotate_region(top, bottom, n);
    for (uint16_t r = bottom - n; r < bottom; ++r) clear_row(r, blank);
}

}  // namespace term
