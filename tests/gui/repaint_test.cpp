// Repaint pacing on a clock the test moves: bursts of output coalesce into one frame per refresh,
// streaming output is drawn at a lower rate, the housekeeping wakes without a frame, and a
// minimised window draws no animation.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "gui/repaint.h"

using namespace std::chrono_literals;
using Clock = gui::Repaint::Clock;

namespace {

struct Paced : ::testing::Test {
    Clock::time_point now = Clock::time_point(1h);
    gui::Repaint repaint{[this] { return now; }};
    static constexpr Clock::time_point kNone = Clock::time_point::max();

    // Output every `every` for `length`, frames drawn whenever due: the times of the frames.
    std::vector<Clock::duration> stream(Clock::duration every, Clock::duration length) {
        std::vector<Clock::duration> frames;
        const auto start = now;
        for (auto t = 0ms; t < length; t += 1ms, now += 1ms) {
            if (t % every == 0ms) repaint.request_output();
            if (repaint.next_frame() <= now) {
                repaint.frame_started();
                frames.push_back(now - start);
            }
        }
        return frames;
    }
};

}  // namespace

TEST_F(Paced, ABurstOfOutputIsOneFrameAtTheNextRefresh) {
    repaint.request_output();  // the burst's first output: drawn at once
    repaint.frame_started();
    now += 2ms;
    for (int i = 0; i < 100; ++i) repaint.request_output();
    EXPECT_EQ(repaint.next_frame(), now - 2ms + repaint.refresh());
    repaint.frame_started();
    EXPECT_EQ(repaint.next_frame(), kNone);
}

TEST_F(Paced, OutputAfterAQuietSpellIsDrawnAtOnce) {
    // However recent the last frame (one for the pointer, say).
    for (Clock::duration since_frame : {Clock::duration(1s), Clock::duration(2ms)}) {
        now += 1s;
        repaint.frame_started();
        now += since_frame;
        repaint.request_output();
        EXPECT_EQ(repaint.next_frame(), now);
    }
}

TEST_F(Paced, TheAnswerToInputIsDrawnAtOnceEvenWhileOutputStreams) {
    const auto refresh = repaint.refresh();
    stream(5ms, 1s);  // streaming: frames only every few refreshes
    repaint.frame_started();
    now += 1ms;
    repaint.input_sent();
    EXPECT_EQ(repaint.next_frame(), now + refresh) << "a frame even if nothing answers";
    now += 1ms;
    repaint.request_output();  // the echo
    EXPECT_EQ(repaint.next_frame(), now);
    repaint.frame_started();
    // What follows the answer is coalesced again, at the refresh while it has just started.
    now += 1ms;
    repaint.request_output();
    EXPECT_EQ(repaint.next_frame(), now - 1ms + refresh);
}

TEST_F(Paced, StreamingOutputIsDrawnLessOften) {
    repaint.set_refresh(std::chrono::microseconds(16'667));
    const auto streaming_gap = repaint.refresh() * gui::Repaint::kStreamFrames;
    std::vector<Clock::duration> frames = stream(5ms, 2s);
    // One frame per refresh while output starts, then one every few refreshes while it streams.
    ASSERT_GT(frames.size(), 2u);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const auto gap = frames[i] - frames[i - 1];
        if (frames[i] < gui::Repaint::kStreamAfter) {
            EXPECT_LE(gap, 20ms) << i;
        } else if (frames[i - 1] > gui::Repaint::kStreamAfter + 50ms) {
            EXPECT_GE(gap, streaming_gap) << i;
            EXPECT_LE(gap, streaming_gap + 3ms) << i;
        }
    }
    EXPECT_LT(frames.size(), 20u + 2s / streaming_gap);  // two seconds of a flood
    // A pause ends the stream: the next output is drawn at once.
    repaint.frame_started();
    now += 500ms;
    repaint.request_output();
    EXPECT_EQ(repaint.next_frame(), now);
}

TEST_F(Paced, NoPacingDrawsEveryRequestAtOnce) {
    repaint.set_refresh({});
    EXPECT_EQ(stream(1ms, 50ms).size(), 50u);
}

TEST_F(Paced, FramesAskedForByTimeKeepTheirTimeUnlessSooner) {
    repaint.frame_started();
    repaint.request_after(500);
    repaint.request_after(900);  // later: the earlier request holds
    EXPECT_EQ(repaint.next_frame(), now + 500ms);
    repaint.request();
    EXPECT_EQ(repaint.next_frame(), now + repaint.refresh());  // never twice within one refresh
}

TEST_F(Paced, HousekeepingWakesWithoutAFrameAndEveryFrameRunsIt) {
    repaint.frame_started();
    repaint.wake_after(500);
    EXPECT_EQ(repaint.next_wake(), now + 500ms);
    EXPECT_EQ(repaint.next_frame(), kNone);
    repaint.wake_taken();
    EXPECT_EQ(repaint.next_wake(), kNone);
    repaint.wake_after(500);
    repaint.frame_started();
    EXPECT_EQ(repaint.next_wake(), kNone);
}

// A task runs on its wake-up (the housekeeping's too) without a frame and may set itself again; a
// frame drops the tasks that it does not set again.
TEST_F(Paced, TasksRunOnTheirWakeUpAndLastUntilTheNextFrame) {
    repaint.frame_started();
    std::vector<Clock::duration> ran;
    const auto start = now;
    std::function<void()> every_3s = [&] {
        ran.push_back(now - start);
        repaint.run_after(3000, every_3s);
    };
    repaint.run_after(3000, every_3s);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(repaint.next_wake(), kNone);
        now = repaint.next_wake();
        repaint.wake_taken();
    }
    EXPECT_EQ(ran, (std::vector<Clock::duration>{3s, 6s, 9s}));
    EXPECT_EQ(repaint.next_frame(), kNone);
    EXPECT_EQ(repaint.next_wake(), start + 12s);
    repaint.frame_started();
    EXPECT_EQ(repaint.next_wake(), kNone);
}

// Nobody sees a minimised window move: an animation asks for no frame there, not even one asked
// for before it went, while a result still draws. Shown again, it is drawn at once.
TEST_F(Paced, AMinimisedWindowDrawsNoAnimation) {
    repaint.frame_started();
    repaint.animate_after(250);
    EXPECT_EQ(repaint.next_frame(), now + 250ms);
    repaint.set_shown(false);
    EXPECT_FALSE(repaint.shown());
    EXPECT_EQ(repaint.next_frame(), kNone);
    repaint.animate_after(250);
    EXPECT_EQ(repaint.next_frame(), kNone);
    repaint.request_after(500);
    EXPECT_EQ(repaint.next_frame(), now + 500ms);
    now += 500ms;
    repaint.frame_started();
    now += 1ms;  // within a refresh of that frame
    repaint.set_shown(true);
    EXPECT_EQ(repaint.next_frame(), now);
    repaint.frame_started();
    repaint.animate_after(250);
    EXPECT_EQ(repaint.next_frame(), now + 250ms);
}

TEST_F(Paced, OtherThreadsWakeTheLoopOncePerFrame) {
    std::atomic<int> wakes{0};
    repaint.set_waker([&] { ++wakes; });
    repaint.frame_started();
    std::thread reader([&] {
        for (int i = 0; i < 1000; ++i) repaint.request_output();
        repaint.wake_after(500);
    });
    reader.join();
    EXPECT_EQ(wakes, 2);  // the frame, then the housekeeping
    repaint.request();    // the loop asking itself needs no wake-up
    EXPECT_EQ(wakes, 2);
    repaint.set_waker(nullptr);
}
