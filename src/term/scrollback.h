#pragma once
// Lines that scrolled off the top of the main screen, oldest first, in a ring
// of fixed capacity. A line is kept in a compact form: its cells up to the last
// non-blank one as UTF-8 text, with a mark where the colours or attributes
// change and for the rare cells plain text cannot tell (empty, wide, with
// combining marks); text in default colours costs its UTF-8 bytes. Each line
// also keeps whether it wrapped onto the next line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "term/cell.h"

namespace term {

// A line as cells.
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
    StoredLine line(size_t i) const;
    // The cells of line i into `out` (replacing what it held).
    void cells(size_t i, std::vector<Cell>& out) const;
    bool wrapped(size_t i) const { return wrapped_[slot(i)]; }
    // A number for line i that no other line pushed before or after it has (until pop()).
    uint64_t number(size_t i) const { return pushed_ - size_ + i; }
    // Lines pushed so far, less the ones taken back; a clear leaves it.
    uint64_t pushed() const { return pushed_; }

    void push(const Cell* cells, uint16_t count, bool wrapped);
    // Takes the newest line back (when the screen grows taller).
    bool pop(StoredLine& into);
    void clear();
    size_t memory_bytes() const;

private:
    size_t slot(size_t i) const { return (head_ + i) % lines_.size(); }

    size_t capacity_;
    std::vector<std::string> lines_;  // grows to capacity, then reused in place
    std::vector<bool> wrapped_;
    size_t head_ = 0;  // index of the oldest line
    size_t size_ = 0;
    uint64_t pushed_ = 0;
    std::vector<char> encoded_;  // the line being stored
};

}  // namespace term
