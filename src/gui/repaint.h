#pragma once
// Repaint scheduling. The loop sleeps until the earliest requested deadline or until an event
// arrives; other threads wake it through a thread-safe request.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

namespace gui {

class Repaint {
public:
    using Clock = std::chrono::steady_clock;

    // Ask for a frame as soon as possible. Safe from any thread, also after the window closed.
    void request();
    // Ask for a frame within `ms` milliseconds (UI thread or any thread).
    void request_after(std::uint64_t ms);

    // Loop side: the time to wait before the next frame (zero = now, max = no deadline), and
    // taking the deadline when a frame starts.
    Clock::time_point next_deadline() const;
    void frame_started();

    // The loop installs how to wake itself (glfwPostEmptyEvent) and removes it before the window goes.
    void set_waker(std::function<void()> waker);

private:
    mutable std::mutex mutex_;
    Clock::time_point deadline_ = Clock::time_point::max();
    std::function<void()> waker_;
};

}  // namespace gui
