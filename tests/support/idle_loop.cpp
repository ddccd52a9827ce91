/*
 * Imitates the window's idle wait on a manual clock. Each step reads the next frame and wake
 * deadlines from Repaint and runs a frame or housekeeping when one is due. Otherwise it advances
 * the clock to the earlier deadline, and with neither set it blocks on a condition variable that
 * the repaint waker signals. draws, drew and wakes_for share one loop and differ only in when the
 * condition is read. settle runs the same steps with no condition.
 */
#include "support/idle_loop.h"

#include <algorithm>

namespace testing_support {

IdleLoop::IdleLoop(AppFrames& f) : f_(f) {
    // The waker may fire on another thread, so posted_ is set under the mutex and stays true until
    // the loop takes it; a post made before the wait is not lost.
    f_.app.cc.repaint->set_waker([this] {
        std::lock_guard lock(mutex_);
        posted_ = true;
        cv_.notify_all();
    });
}

// The waker captures this, so it is removed before the object goes.
IdleLoop::~IdleLoop() { f_.app.cc.repaint->set_waker(nullptr); }

bool IdleLoop::draws(const std::function<bool()>& shown, std::chrono::milliseconds within) {
    return run(shown, within, Check::BeforeFrame);
}

bool IdleLoop::drew(const std::function<bool()>& drawn, std::chrono::milliseconds within) {
    return run(drawn, within, Check::AfterFrame);
}

bool IdleLoop::wakes_for(const std::function<bool()>& done, std::chrono::milliseconds within) {
    return run(done, within, Check::AfterStep);
}

void IdleLoop::settle(std::chrono::milliseconds within) {
    gui::Repaint& repaint = *f_.app.cc.repaint;
    ManualClock& clock = f_.app.clock;
    for (int step = 0; step < 100'000; ++step) {
        const auto now = clock.instant;
        const auto frame_at = repaint.next_frame(), wake_at = repaint.next_wake();
        if (frame_at <= now) {
            repaint.frame_started();
            f_.frames(1);
            ++frames;
        } else if (frame_at > now + within) {
            return;
        } else if (wake_at <= now) {
            repaint.wake_taken();
            f_.q->housekeeping();
            ++wakes;
        } else {
            // Rounds up so the clock reaches the deadline instead of stopping short: 2.3 ms
            // becomes 3 ms.
            clock.advance(std::chrono::ceil<std::chrono::milliseconds>(std::min(frame_at, wake_at) - now));
        }
    }
}

bool IdleLoop::run(const std::function<bool()>& cond, std::chrono::milliseconds within, Check check) {
    gui::Repaint& repaint = *f_.app.cc.repaint;
    ManualClock& clock = f_.app.clock;
    const auto end = clock.instant + within;
    // Bounds a loop that asks for frames without end; a real change needs a handful.
    for (int step = 0; step < 100'000; ++step) {
        const auto now = clock.instant;
        const auto frame_at = repaint.next_frame(), wake_at = repaint.next_wake();
        if (frame_at <= now) {
            // With BeforeFrame the condition is read before the frame runs, so it tells what that
            // frame draws.
            const bool before = check == Check::BeforeFrame && cond();
            repaint.frame_started();
            f_.frames(1);
            ++frames;
            if (before || (check != Check::BeforeFrame && cond())) return true;
            continue;
        }
        if (wake_at <= now) {
            repaint.wake_taken();
            f_.q->housekeeping();
            ++wakes;
            if (check == Check::AfterStep && cond()) return true;
            continue;
        }
        const auto until = std::min(frame_at, wake_at);
        // Both deadlines at the maximum time point means nothing is scheduled, so the loop sleeps
        // instead.
        if (until != gui::Repaint::Clock::time_point::max()) {
            // A deadline past end fails without moving the clock.
            if (until > end) return false;
            clock.advance(std::chrono::ceil<std::chrono::milliseconds>(until - now));
            continue;
        }
        // Asleep until a thread posts a wake-up; the limit only stops a hung test.
        std::unique_lock lock(mutex_);
        // Gives up after 30 real seconds without a post.
        if (!cv_.wait_for(lock, std::chrono::seconds(30), [&] { return posted_; })) return false;
        posted_ = false;
    }
    return false;
}

}  // namespace testing_support
