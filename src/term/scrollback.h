#pragma once
// Lines that scrolled off the top of the main screen, oldest first, in a ring
// of fixed capacity. Each line keeps its cells up to the last non-blank one,
// and whether it wrapped onto the next line.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "term/cell.h"

namespace term {

struct StoredLine {
    std::vector<Cell> cells;
    bool wrapped = false;
};

class Scrollback {
public:
    explicit Scrollback(size_t capacity) : capacity_(capacity) {}

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    // 0 is the oldest line kept.
    const StoredLine& line(size_t i) const { return lines_[(head_ + i) % lines_.size()]; }

    void push(const Cell* cells, uint16_t count, bool wrapped);
    // Takes the newest line back (when the screen grows taller).
    bool pop(StoredLine& into);
    void clear();
    size_t memory_bytes() const;

private:
    size_t capacity_;
    std::vector<StoredLine> lines_;  // grows to capacity, then reused in place
    size_t head_ = 0;                // index of the oldest line
    size_t size_ = 0;
};

}  // namespace term
