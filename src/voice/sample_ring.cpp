/*
 * Keeps a FIFO of floats in data_ as a circular window of size_ samples starting at head_.
 * push_capped makes room by dropping the oldest samples, push_growing by copying into a larger
 * block. Both then call write_back, which counts on the samples fitting, while pop and take_all
 * copy from the front in at most two pieces.
 */
#include "voice/sample_ring.h"

#include <algorithm>

namespace voice {

void SampleRing::write_back(std::span<const float> samples) {
    const std::size_t cap = data_.size();
    std::size_t tail = head_ + size_;
    if (tail >= cap) tail -= cap;
    // Example: cap 8, head_ 6, size_ 1 gives tail 7, so pushing 3 samples puts 1 at index 7 and 2
    // at indices 0 and 1.
    const std::size_t first = std::min(samples.size(), cap - tail);
    std::copy_n(samples.begin(), first, data_.begin() + std::ptrdiff_t(tail));
    std::copy(samples.begin() + std::ptrdiff_t(first), samples.end(), data_.begin());
    size_ += samples.size();
}

void SampleRing::push_capped(std::span<const float> samples) {
    const std::size_t cap = data_.size();
    if (cap == 0) return;
    if (samples.size() >= cap) {
        samples = samples.last(cap);
        head_ = size_ = 0;
    } else if (size_ + samples.size() > cap) {
        const std::size_t drop = size_ + samples.size() - cap;
        head_ = (head_ + drop) % cap;
        size_ -= drop;
    }
    write_back(samples);
}

void SampleRing::push_growing(std::span<const float> samples) {
    if (size_ + samples.size() > data_.size()) {
        std::vector<float> bigger(std::max(data_.size() * 2, size_ + samples.size()));
        const std::size_t n = size_;
        pop(std::span(bigger).first(n));
        data_.swap(bigger);
        head_ = 0;
        size_ = n;
    }
    write_back(samples);
}

std::size_t SampleRing::pop(std::span<float> out) {
    const std::size_t n = std::min(out.size(), size_);
    const std::size_t first = std::min(n, data_.size() - head_);
    std::copy_n(data_.begin() + std::ptrdiff_t(head_), first, out.begin());
    std::copy_n(data_.begin(), n - first, out.begin() + std::ptrdiff_t(first));
    // Going back to 0 once the ring empties keeps the next write in one piece.
    head_ = n == size_ ? 0 : (head_ + n) % data_.size();
    size_ -= n;
    return n;
}

void SampleRing::take_all(std::vector<float>& out) {
    out.resize(size_);
    pop(out);
}

void SampleRing::reset(std::size_t capacity) {
    data_.assign(capacity, 0.f);
    clear();
}

}  // namespace voice
