#include "gui/repaint.h"

namespace gui {

void Repaint::request() {
    std::function<void()> waker;
    {
        std::lock_guard lock(mutex_);
        deadline_ = Clock::time_point::min();
        waker = waker_;
    }
    if (waker) waker();
}

void Repaint::request_after(std::uint64_t ms) {
    auto when = Clock::now() + std::chrono::milliseconds(ms);
    std::function<void()> waker;
    {
        std::lock_guard lock(mutex_);
        if (when >= deadline_) return;
        deadline_ = when;
        waker = waker_;
    }
    // The loop may be sleeping toward a later deadline: wake it so it waits for this one.
    if (waker) waker();
}

Repaint::Clock::time_point Repaint::next_deadline() const {
    std::lock_guard lock(mutex_);
    return deadline_;
}

void Repaint::frame_started() {
    std::lock_guard lock(mutex_);
    deadline_ = Clock::time_point::max();
}

void Repaint::set_waker(std::function<void()> waker) {
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
}

}  // namespace gui
