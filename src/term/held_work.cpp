#include "term/held_work.h"

namespace term {

void HeldWork::remember(Work w) {
    if (count_ && told_[(count_ - 1) % kKept] == w) return;
    told_[count_ % kKept] = w;
    ++count_;
}

Work HeldWork::before(std::uint64_t ms) const {
    const size_t kept = count_ < kKept ? count_ : kKept;
    for (size_t i = 0; i < kept; ++i) {
        const Work& w = told_[(count_ - 1 - i) % kKept];
        if (w.all < ms) return w;
    }
    // All came after it: none before it unless some was dropped.
    return count_ > kKept ? told_[count_ % kKept] : Work{};
}

}  // namespace term
