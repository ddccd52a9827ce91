// Questions read from the real agents' screens, fed to the screen model at their recorded times.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "limits/limits.h"
#include "support/recordings.h"
#include "term/screen.h"

namespace limits {
namespace {

// The screen's text after each of the recording's writes.
void play(const std::string& recording, const std::function<void(std::uint64_t ms, const std::string&)>& see) {
    std::unique_ptr<term::Screen> screen;
    for (const auto& r : testing_support::read_recording(recording)) {
        using Kind = testing_support::Recorded::Kind;
        if (r.kind == Kind::Size) {
            screen = std::make_unique<term::Screen>(r.rows, r.cols);
        } else if (r.kind == Kind::Resize) {
            screen->resize(r.rows, r.cols);
        } else if (r.kind == Kind::Output) {
            screen->feed(r.bytes);
            screen->take_output();
            see(r.ms, screen->live_text());
        }
    }
}

// Claude's rotating tip under its spinner, "⎿  Tip: enter to queue messages while Claude works",
// drawn while it answers the second message: wrapped onto a second row and with its footer cut
// to "esc to inter…" in the narrow one.
TEST(RecordedQuestions, ClaudesTipWhileItAnswersIsNoQuestion) {
    for (const char* recording : {"claude_tip", "claude_tip_narrow"}) {
        SCOPED_TRACE(recording);
        std::size_t tips = 0;
        std::string asked;
        play(recording, [&](std::uint64_t ms, const std::string& screen) {
            if (screen.find("Tip: enter to queue messages") != std::string::npos) ++tips;
            if (asked.empty() && asks_you(screen)) asked = "at " + std::to_string(ms) + " ms:\n" + screen;
        });
        EXPECT_GT(tips, 0u);
        EXPECT_EQ(asked, "");
    }
}

// The same reading still finds the real tools' questions as they show them.
TEST(RecordedQuestions, TheRealToolsQuestionsStillAsk) {
    for (const char* recording :
         {"claude_permission_blink", "claude_choice_question", "claude_api_key_question", "codex_limit_popup"}) {
        std::string last;
        bool ever = false;
        play(recording, [&](std::uint64_t, const std::string& screen) {
            last = screen;
            ever = ever || asks_you(screen);
        });
        EXPECT_TRUE(ever) << recording << "\n" << last;
    }
}

}  // namespace
}  // namespace limits
