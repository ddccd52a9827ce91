// Output that only answers the user's keys, told from the program's work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/activity.h"
#include "term/typing_answers.h"

namespace term {
namespace {

// Each case replays keys and outputs on a fresh Activity and TypingAnswers; a step's work flag
// says whether that output moved the last work time to its own moment.
TEST(TypingAnswers, WhatAnswersTypingIsNoWork) {
    struct Step {
        uint64_t ms;
        const char* what;  // "key", "enter", or the screen's text after output
        bool work;         // the output was taken for work
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"a draft typed into an idle agent, its input box drawn again a moment later",
         {{1'000, ">", true},
          {10'000, "key", false},
          {10'005, "> h", false},
          {10'200, "key", false},
          {10'205, "> hi", false},
          {12'900, "> hi\n? for shortcuts", false}}},
        {"Enter: the answer is work at once",
         {{1'000, ">", true},
          {10'000, "key", false},
          {10'005, "> hi", false},
          {10'100, "enter", false},
          {10'110, "> hi\n* Thinking", true}}},
        {"output well after the last key is the agent's own",
         {{1'000, ">", true}, {10'000, "key", false}, {10'005, "> h", false}, {13'500, "job done\n> h", true}}},
        {"keys while the agent works: its work and the echo go on counting",
         {{10'000, "* Thinking 1s", true},
          {10'500, "key", false},
          {10'505, "* Thinking 1s\n> n", true},
          {11'400, "key", false},
          {11'405, "* Thinking 2s\n> ne", true},
          {12'800, "key", false},
          {12'805, "* Thinking 3s\n> nex", true}}},
        {"typing begun after the work's end starts none",
         {{10'000, "* Thinking 1s", true}, {12'000, "key", false}, {12'005, "> n", false}}},
        {"a line break in the input: the hint it brought up taken away five seconds on",
         {{1'000, ">", true},
          {10'000, "key", false},
          {10'005, "> hi", false},
          {10'100, "line break", false},
          {10'110, "> hi\n\nctrl+g to edit", false},
          {15'200, "> hi\n\n? for shortcuts", false},
          {19'000, "> hi\n\njob done", true}}},
        {"keys typed before the program showed anything: its start is work",
         {{500, "key", false}, {1'000, "> h", true}, {1'200, "key", false}, {1'205, "> hi", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Activity a;
        TypingAnswers typing;
        for (const Step& s : c.steps) {
            const std::string what = s.what;
            if (what == "key") {
                // From the cases, plain keys give a short window: output 2.7 s after a key (10,200
                // to 12,900) is still an answer, 3.5 s after (10,000 to 13,500) is work.
                typing.typed(s.ms);
            } else if (what == "enter") {
                // Enter takes no time: the next output is work at once, 10 ms later in its case.
                typing.sent();
            } else if (what == "line break") {
                // A line break opens a longer window, kLineBreakAnswerMs: output 5.1 s after it
                // (10,100 to 15,200) is still an answer, 8.9 s after is work.
                typing.typed(s.ms, kLineBreakAnswerMs);
            } else {
                const uint64_t before = a.last_work_ms();
                // seen gets the text's digest and the time, and the text itself only through a
                // callback; it must return true for every output here.
                EXPECT_TRUE(typing.seen(a, TextDigest::of(what), s.ms, [&] { return what; })) << what;
                // Work counts only if the last work time became this step's time and was not that
                // already before the call.
                EXPECT_EQ(a.last_work_ms() == s.ms && before != s.ms, s.work) << what;
            }
        }
    }
}

}  // namespace
}  // namespace term
