// How a sub-agent window shows its steps and its header, as tables.
#include <gtest/gtest.h>

#include <string>

#include "app/subagent_window.h"

using app::StepLine;
using Role = app::StepLine::Role;

// A task step keeps up to 600 characters at size 12 in the accent role, and anything longer is cut
// with an ellipsis. A tool step gets a "▸ " prefix, size 11.5 and the dim role. A result keeps its
// text in red at 11.5, while text and thinking steps use size 12.5 and the text role.
TEST(SubAgentWindow, StepLines) {
    const std::string a600(600, 'a');
    struct Case {
        subagents::Step step;
        StepLine line;
    } cases[] = {
        {{"task", a600}, {a600, 12, Role::Accent}},
        {{"task", a600 + "b"}, {a600 + "…", 12, Role::Accent}},
        // Characters, not bytes: 601 two-byte letters are cut after the 600th.
        {{"task",
          [] {
              std::string s;
              for (int i = 0; i < 601; ++i) s += "é";
              return s;
          }()},
         {[] {
              std::string s;
              for (int i = 0; i < 600; ++i) s += "é";
              return s + "…";
          }(),
          12, Role::Accent}},
        {{"tool", "Read src/api/webhook.ts"}, {"▸ Read src/api/webhook.ts", 11.5f, Role::Dim}},
        {{"result", "⚠ that step failed"}, {"⚠ that step failed", 11.5f, Role::Red}},
        {{"text", "All done."}, {"All done.", 12.5f, Role::Text}},
        {{"thinking", "hmm"}, {"hmm", 12.5f, Role::Text}},
        {{"text", ""}, {"", 12.5f, Role::Text}},
    };
    // The message gives kind and byte size rather than the text, which can run past 600
    // characters.
    for (const Case& c : cases) EXPECT_EQ(app::step_line(c.step), c.line) << c.step.kind << " " << c.step.text.size();
}

// Working means now minus mtime, saturating at 0, is under 60000 ms. An mtime of 0 is never
// working, whatever the clock says.
TEST(SubAgentWindow, WorkingMeansWrittenInTheLastMinute) {
    const std::uint64_t now = 1'700'000'000'000;
    struct Case {
        std::uint64_t mtime, now;
        bool working;
    } cases[] = {
        {now - 59'000, now, true},
        {now - 59'999, now, true},
        {now - 60'000, now, false},
        {now + 5'000, now, true},  // a time ahead of the clock saturates at 0
        {0, now, false},           // never read
        {0, 30'000, false},        // never read, even with a clock near 1970
        {now, 0, true},            // a clock before 1970 reads 0
    };
    for (const Case& c : cases) EXPECT_EQ(app::subwindow_working(c.mtime, c.now), c.working) << c.mtime << " " << c.now;
}

// The header joins type, working or quiet from the flag, and the step count with " · ". The
// description does not appear in it.
TEST(SubAgentWindow, Header) {
    app::SubWindow w;
    w.description = "Review";
    w.type = "general-purpose";
    w.path = "/t/x.jsonl";
    EXPECT_EQ(app::subwindow_header(w, false), "general-purpose · quiet · 0 steps");
    w.steps = {{"task", "x"}, {"tool", "y"}, {"text", "z"}};
    EXPECT_EQ(app::subwindow_header(w, true), "general-purpose · working · 3 steps");
}
