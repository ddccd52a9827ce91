// Work told from redraws on the recorded output of the real agent tools, fed to the screen model at
// the recorded times.
#include <gtest/gtest.h>

#include "support/recordings.h"
#include "term/activity.h"
#include "term/screen.h"
#include "term/typing_answers.h"

namespace term {
namespace {

// The times output was taken for work, as the terminal judges it after each read: by the digest of
// the screen's text, kept from the rows that changed. Keys typed are told to it as the terminal
// tells them.
std::vector<uint64_t> work_times(const std::string& recording) {
    std::unique_ptr<Screen> screen;
    Activity activity;
    TypingAnswers typing;
    std::vector<uint64_t> times;
    for (const auto& r : testing_support::read_recording(recording)) {
        using Kind = testing_support::Recorded::Kind;
        if (r.kind == Kind::Size) {
            screen = std::make_unique<Screen>(r.rows, r.cols);
        } else if (r.kind == Kind::Resize) {
            activity.resizing(screen->recent_text(screen->rows()), r.ms);
            screen->resize(r.rows, r.cols);
        } else if (r.kind == Kind::Input) {
            if (r.bytes == "\r")
                typing.sent();
            else
                typing.typed(r.ms);
        } else if (r.kind == Kind::Output) {
            screen->feed(r.bytes);
            screen->take_output();
            bool changed = typing.seen(activity, screen->live_digest(), r.ms, [&] { return screen->live_text(); });
            if (changed && activity.last_work_ms() == r.ms) times.push_back(r.ms);
        }
    }
    return times;
}

// The longest stretch without work between `from` and the last work.
uint64_t longest_pause(const std::vector<uint64_t>& times, uint64_t from) {
    uint64_t longest = 0;
    for (size_t i = 1; i < times.size(); ++i)
        if (times[i] > from) longest = std::max(longest, times[i] - std::max(times[i - 1], from));
    return longest;
}

TEST(Activity, TheRealToolsWorkAndRedrawsOnTheirRecordedOutput) {
    struct Case {
        const char* recording;
        uint64_t last_work_ms;   // the last output that is work
        uint64_t turn_start_ms;  // the prompt sent: at work from then on (0: not asked)
    } cases[] = {
        // The prompt is drawn and its mark blinks once before it is seen to toggle; then 3.6 s of blinking.
        {"claude_permission_blink", 6'060, 5'216},
        // 4 s of a spinner alone while the model has not answered, then the answer streams.
        {"claude_turn", 19'600, 5'230},
        // Resized every 0.5 s from 8 s to 23 s: the answer's end at 19.27 s is the last work. While
        // it is resized, a spinner alone is taken for a redraw.
        {"claude_turn_resized", 19'274, 0},
        // A draft typed from 3.6 s to 13.2 s: the start-up's drawing is the last work.
        {"claude_draft_typed", 1'705, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recording);
        auto times = work_times(c.recording);
        ASSERT_FALSE(times.empty());
        EXPECT_EQ(times.back(), c.last_work_ms);
        if (c.turn_start_ms) {
            EXPECT_LT(longest_pause(times, c.turn_start_ms), kWorkingWindowMs);
        }
    }
}

TEST(Activity, WhatChangesTheScreenAndWhatIsWork) {
    Activity a;
    EXPECT_FALSE(a.seen("", 100));  // nothing shown yet
    EXPECT_TRUE(a.seen("● Bash(rm old.log)", 200));
    EXPECT_EQ(a.last_work_ms(), 200u);
    EXPECT_FALSE(a.seen("● Bash(rm old.log)", 300));  // the same text drawn again
    EXPECT_TRUE(a.seen("  Bash(rm old.log)", 400));   // the first blink: not known yet for one
    EXPECT_TRUE(a.seen("● Bash(rm old.log)", 1000));
    EXPECT_TRUE(a.seen("  Bash(rm old.log)", 1600));
    EXPECT_EQ(a.last_work_ms(), 400u);
    // A spinner cycling through three glyphs is work at every turn.
    for (uint64_t t = 2000; t <= 2400; t += 100) a.seen(std::string(1, "*+x"[t / 100 % 3]) + " Thinking", t);
    EXPECT_EQ(a.last_work_ms(), 2400u);

    // After a resize only a word not shown before is work, also for a program at work.
    a.seen("✻ Worked for 3s\n❯ ", 3000);
    a.resizing("earlier line\n✻ Worked for 3s\n❯ ", 3100);
    EXPECT_TRUE(a.seen("╭──╮\n│ earlier line │\n✻ Worked for 3s\n❯ ", 3200));
    EXPECT_TRUE(a.seen("✻ Worked for\n3s ❯", 3500));
    EXPECT_EQ(a.last_work_ms(), 3000u);
    EXPECT_TRUE(a.seen("✻ Worked for 3s\nDone ❯", 3600));
    EXPECT_EQ(a.last_work_ms(), 3600u);
    // A second resize within the first's redraw keeps what the first showed.
    a.resizing("✻ Worked\n", 3700);
    EXPECT_TRUE(a.seen("earlier line Done Worked for 3s", 3800));
    EXPECT_EQ(a.last_work_ms(), 3600u);
    // Once the redraw has settled, changes are judged as usual.
    EXPECT_TRUE(a.seen("earlier line", 4800));
    EXPECT_EQ(a.last_work_ms(), 4800u);
}

}  // namespace
}  // namespace term
