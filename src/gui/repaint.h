#pragma once
// Repaint scheduling. The loop sleeps until the earliest requested deadline or until an event
// arrives; other threads wake it through a thread-safe request. Frames are paced: never more
// than one per display refresh, and output that keeps coming is drawn at a lower rate still.
// The pacing is there to coalesce floods: the first output after a pause, and the output that
// answers input (an echo), is drawn at once. Housekeeping has its own deadline that wakes the
// loop without drawing. A minimised window draws no animation: nobody would see it move.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gui {

class Repaint {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    explicit Repaint(Now now = Clock::now) : now_(std::move(now)) {}

    // Ask for a frame as soon as the pacing allows. Safe from any thread, also after the window closed.
    void request();
    // Ask for a frame within `ms` milliseconds (UI thread or any thread).
    void request_after(std::uint64_t ms);
    // The same for something that only moves on screen (a pulse, a spinner, a caret): none while
    // the window is minimised, and one asked for before is dropped when it is.
    void animate_after(std::uint64_t ms);
    // New output on screen. The first output after a pause or after input was sent is drawn at
    // once, even within a refresh of the last frame; output that follows it is coalesced, one
    // frame per refresh, and fewer while it has been streaming without a pause.
    void request_output();
    // Input was sent to a program: its answer counts as the first output of a new burst. A frame
    // comes within one refresh even when nothing answers (the input may have changed the view).
    void input_sent();
    // Run the housekeeping within `ms` milliseconds without drawing a frame.
    void wake_after(std::uint64_t ms);
    // Run `task` on the loop thread in `ms` milliseconds, between frames, without drawing one
    // (the task asks for a frame when what it found shows). It holds until the next frame
    // starts: a panel that still shows sets it again in that frame, so what a frame no longer
    // shows never wakes the loop. A task may set itself again.
    void run_after(std::uint64_t ms, std::function<void()> task);

    // Loop side. The time the next frame is due (max: none), with the pacing applied; the time
    // the housekeeping is due (max: none).
    Clock::time_point next_frame() const;
    Clock::time_point next_wake() const;
    // A frame starts now: its request is taken, and the housekeeping's, which every frame runs;
    // the pacing counts from here.
    void frame_started();
    // The housekeeping runs now, and the tasks that are due.
    void wake_taken();

    // Whether the window can be seen (not minimised); the window's own events tell it. Seen
    // again, it is drawn at once.
    void set_shown(bool shown);
    bool shown() const;

    // One display refresh (zero: no pacing, as screenshot runs want).
    void set_refresh(Clock::duration refresh);
    Clock::duration refresh() const;

    // The loop installs how to wake itself (glfwPostEmptyEvent) and removes it before the window goes.
    void set_waker(std::function<void()> waker);

    // Output counts as streaming after this long without a pause of `kStreamGap`; it is then
    // drawn every `kStreamFrames` refreshes (10 a second at 60 Hz: a flood only has to look
    // live, and every frame drawn is time the reader does not get).
    static constexpr std::chrono::milliseconds kStreamAfter{100};
    static constexpr std::chrono::milliseconds kStreamGap{100};
    static constexpr int kStreamFrames = 6;

private:
    // Sets the deadline in `slot` to `when` if that is earlier and wakes the loop to see it;
    // nothing when `only_shown` and the window is minimised.
    void sooner(Clock::time_point Repaint::*slot, Clock::time_point when, bool only_shown = false);
    // Sets the frame deadline to `when` if that is earlier and wakes the loop to see it.
    void ask(Clock::time_point when);

    Now now_;
    mutable std::mutex mutex_;
    Clock::time_point deadline_ = Clock::time_point::max();
    Clock::time_point animation_ = Clock::time_point::max();  // only while shown_
    bool shown_ = true;
    Clock::time_point wake_ = Clock::time_point::max();
    struct Task {
        Clock::time_point when;
        std::function<void()> run;
    };
    std::vector<Task> tasks_;
    Clock::time_point last_frame_ = Clock::time_point::min();
    Clock::time_point last_output_ = Clock::time_point::min();
    Clock::time_point input_ = Clock::time_point::min();
    bool at_once_ = false;  // the frame asked for is not held back by the pacing
    Clock::time_point streaming_since_ = Clock::time_point::min();
    Clock::duration refresh_ = std::chrono::microseconds(16667);
    std::function<void()> waker_;
    std::thread::id loop_thread_;  // requests made by the loop itself need no wake-up
};

}  // namespace gui
