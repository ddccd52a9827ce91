/*
 * Keeps the frame, animation and housekeeping deadlines and the pending tasks under one mutex.
 * Calls from any thread only move a deadline earlier, and they wake the loop through the installed
 * waker unless they run on the loop thread itself. The loop sleeps until the earlier of next_frame
 * and next_wake. It then calls frame_started, which drops every request and task and stamps the
 * frame's time, or wake_taken, which runs the tasks that are due. next_frame holds a frame until
 * one refresh after the last one, unless at_once_ was set.
 */
#include "gui/repaint.h"

#include <algorithm>
#include <iterator>
#include <thread>

namespace gui {

namespace {

using TimePoint = Repaint::Clock::time_point;

// max stands for no deadline, and min for a frame or an output that has not happened yet.
constexpr TimePoint kNever = TimePoint::max();
constexpr TimePoint kLongAgo = TimePoint::min();

// kLongAgo stays as it is: before the first frame, max(asked, after(last_frame_, refresh_)) leaves
// the asked time untouched.
TimePoint after(TimePoint when, Repaint::Clock::duration d) { return when == kLongAgo ? kLongAgo : when + d; }

}  // namespace

void Repaint::sooner(Clock::time_point Repaint::*slot, Clock::time_point when, bool only_shown) {
    std::function<void()> waker;
    {
        std::lock_guard lock(mutex_);
        // An equal or later time changes nothing and wakes nobody, because the loop already wakes
        // by the deadline that is set.
        if ((only_shown && !shown_) || when >= this->*slot) return;
        this->*slot = when;
        waker = waker_;
    }
    // The loop may be sleeping toward a later deadline, or toward none: wake it so it waits for
    // this one. The loop itself looks again after every frame.
    if (waker && std::this_thread::get_id() != loop_thread_) waker();
}

void Repaint::ask(Clock::time_point when) { sooner(&Repaint::deadline_, when); }

void Repaint::request() { ask(now_()); }

void Repaint::request_after(std::uint64_t ms) { ask(now_() + std::chrono::milliseconds(ms)); }

void Repaint::animate_after(std::uint64_t ms) {
    sooner(&Repaint::animation_, now_() + std::chrono::milliseconds(ms), true);
}

void Repaint::request_output() {
    const auto now = now_();
    Clock::time_point when;
    {
        std::lock_guard lock(mutex_);
        // Fresh means the first output ever, the first after more than kStreamGap of silence (for
        // example 150 ms), or the first since input was sent.
        const bool fresh = last_output_ == kLongAgo || now - last_output_ > kStreamGap || input_ > last_output_;
        if (fresh) streaming_since_ = now;
        last_output_ = now;
        const bool streaming = now - streaming_since_ >= kStreamAfter;
        // At the default 16667 µs refresh, output that has kept coming for 100 ms is drawn 6
        // refreshes (100 ms) after the last frame, and otherwise one refresh after it, never
        // before now.
        when = fresh ? now : std::max(now, after(last_frame_, streaming ? refresh_ * kStreamFrames : refresh_));
        if (fresh) at_once_ = true;
    }
    ask(when);
}

void Repaint::input_sent() {
    const auto now = now_();
    Clock::time_point when;
    {
        std::lock_guard lock(mutex_);
        input_ = now;
        when = now + refresh_;
    }
    ask(when);
}

void Repaint::wake_after(std::uint64_t ms) { sooner(&Repaint::wake_, now_() + std::chrono::milliseconds(ms)); }

void Repaint::run_after(std::uint64_t ms, std::function<void()> task) {
    const auto when = now_() + std::chrono::milliseconds(ms);
    std::function<void()> waker;
    {
        std::lock_guard lock(mutex_);
        auto earliest = wake_;
        for (const Task& t : tasks_) earliest = std::min(earliest, t.when);
        tasks_.push_back({when, std::move(task)});
        // A task due after the earliest wake or task already pending needs no wake-up, because the
        // loop looks at the task list when it wakes for that one.
        if (when >= earliest) return;
        waker = waker_;
    }
    if (waker && std::this_thread::get_id() != loop_thread_) waker();
}

Repaint::Clock::time_point Repaint::next_frame() const {
    std::lock_guard lock(mutex_);
    const auto asked = std::min(deadline_, animation_);
    // at_once_ lets the asked time stand even within a refresh of the last frame.
    if (asked == kNever || at_once_) return asked;
    return std::max(asked, after(last_frame_, refresh_));
}

Repaint::Clock::time_point Repaint::next_wake() const {
    std::lock_guard lock(mutex_);
    auto when = wake_;
    for (const Task& t : tasks_) when = std::min(when, t.when);
    return when;
}

void Repaint::frame_started() {
    const auto now = now_();
    std::lock_guard lock(mutex_);
    deadline_ = kNever;
    animation_ = kNever;
    at_once_ = false;
    wake_ = kNever;  // every frame runs the housekeeping too
    tasks_.clear();  // the frame sets again those it still wants
    last_frame_ = now;
}

void Repaint::wake_taken() {
    std::vector<Task> due;
    {
        std::lock_guard lock(mutex_);
        wake_ = kNever;
        const auto now = now_();
        // Tasks that are not yet due stay at the front in their order. The due ones are moved out
        // and erased under the lock, so a task that calls run_after while running only adds a new
        // entry.
        auto first_due = std::stable_partition(tasks_.begin(), tasks_.end(), [&](const Task& t) { return t.when > now; });
        std::move(first_due, tasks_.end(), std::back_inserter(due));
        tasks_.erase(first_due, tasks_.end());
    }
    // Outside the lock: a task asks for frames and sets itself again.
    for (Task& t : due) t.run();
}

void Repaint::set_shown(bool shown) {
    {
        std::lock_guard lock(mutex_);
        if (shown == shown_) return;
        shown_ = shown;
        // A pending animation is dropped on either change; when the window is shown again, the
        // request below asks for the frame anyway.
        animation_ = kNever;
        // What changed while it was away shows as the window comes back, not a refresh later.
        if (shown) at_once_ = true;
    }
    if (shown) request();
}

bool Repaint::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

void Repaint::set_refresh(Clock::duration refresh) {
    std::lock_guard lock(mutex_);
    // A negative refresh counts as zero, and with zero after(last_frame_, 0) adds no delay.
    refresh_ = std::max(refresh, Clock::duration::zero());
}

Repaint::Clock::duration Repaint::refresh() const {
    std::lock_guard lock(mutex_);
    return refresh_;
}

void Repaint::set_waker(std::function<void()> waker) {
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
    // The caller's thread is taken as the loop thread, so the loop must install its waker itself.
    loop_thread_ = waker_ ? std::this_thread::get_id() : std::thread::id();
}

}  // namespace gui
