#pragma once
// The window's wait with nobody at the keyboard or mouse: like the real loop, it runs a frame when
// one is due, the housekeeping when its wake-up is due, moves the manual clock to the earliest
// deadline, and with none sleeps until another thread posts a wake-up. A result that asks for
// nothing leaves it asleep: that is the fault it finds.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "support/app_frames.h"

namespace testing_support {

class IdleLoop {
public:
    // `f` must have been made with its repaint on the manual clock.
    explicit IdleLoop(AppFrames& f);
    ~IdleLoop();

    // Runs until a frame starts while `shown` holds (that frame draws it). False when the loop
    // would sleep for ever, or its clock would pass `within` of waiting first.
    bool draws(const std::function<bool()>& shown, std::chrono::milliseconds within = std::chrono::hours(7));
    // The same, with `drawn` read after each frame from what the frame recorded it showed.
    bool drew(const std::function<bool()>& drawn, std::chrono::milliseconds within = std::chrono::hours(7));
    // Runs until `done` holds after a frame or a housekeeping run: the loop woke for it by itself.
    bool wakes_for(const std::function<bool()>& done, std::chrono::milliseconds within = std::chrono::hours(7));

    // Runs the frames asked for, and the housekeeping that falls due meanwhile, until no frame is
    // due within `within`: what one input leads to, after it.
    void settle(std::chrono::milliseconds within = std::chrono::milliseconds(500));

    int frames = 0;  // frames run, in all
    int wakes = 0;   // housekeeping runs without a frame, in all

private:
    enum class Check { BeforeFrame, AfterFrame, AfterStep };
    bool run(const std::function<bool()>& cond, std::chrono::milliseconds within, Check check);

    AppFrames& f_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool posted_ = false;
};

}  // namespace testing_support
