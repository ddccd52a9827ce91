#include "term/scrollback.h"

namespace term {

void Scrollback::push(const Cell* cells, uint16_t count, bool wrapped) {
    if (capacity_ == 0) return;
    while (count > 0 && cells[count - 1].is_plain_blank()) --count;
    StoredLine* slot;
    if (lines_.size() < capacity_ && size_ == lines_.size()) {
        lines_.emplace_back();
        slot = &lines_.back();
        ++size_;
    } else if (size_ < capacity_) {
        slot = &lines_[(head_ + size_) % lines_.size()];
        ++size_;
    } else {
        slot = &lines_[head_];  // the oldest line makes room
        head_ = (head_ + 1) % lines_.size();
    }
    slot->cells.assign(cells, cells + count);
    slot->wrapped = wrapped;
}

bool Scrollback::pop(StoredLine& into) {
    if (size_ == 0) return false;
    StoredLine& newest = lines_[(head_ + size_ - 1) % lines_.size()];
    into.cells.swap(newest.cells);
    into.wrapped = newest.wrapped;
    newest.cells.clear();
    --size_;
    return true;
}

void Scrollback::clear() {
    lines_.clear();
    lines_.shrink_to_fit();
    head_ = 0;
    size_ = 0;
}

size_t Scrollback::memory_bytes() const {
    size_t bytes = lines_.capacity() * sizeof(StoredLine);
    for (const auto& l : lines_) bytes += l.cells.capacity() * sizeof(Cell);
    return bytes;
}

}  // namespace term
