#pragma once
// A queue of audio samples in one block of memory that wraps around. The audio callbacks use it
// on real-time threads, so taking from the front and appending with a cap never allocate; only
// `push_growing`, called by the socket thread, may enlarge the block.
#include <cstddef>
#include <span>
#include <vector>

namespace voice {

class SampleRing {
public:
    explicit SampleRing(std::size_t capacity = 0) : data_(capacity) {}

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return data_.size(); }

    // Appends and keeps at most capacity() of the newest samples; never allocates.
    void push_capped(std::span<const float> samples);
    // Appends everything, enlarging the block when it is full.
    void push_growing(std::span<const float> samples);
    // Takes up to out.size() samples from the front; returns how many were taken.
    std::size_t pop(std::span<float> out);
    // Moves everything into `out` (its old contents replaced, its memory reused) and empties the ring.
    void take_all(std::vector<float>& out);
    void clear() { head_ = size_ = 0; }
    // Empties the ring and gives it room for `capacity` samples (allocates: not for callbacks).
    void reset(std::size_t capacity);

private:
    std::vector<float> data_;
    std::size_t head_ = 0;  // index of the oldest sample
    std::size_t size_ = 0;

    void write_back(std::span<const float> samples);  // fits: size_ + samples.size() <= capacity
};

}  // namespace voice
