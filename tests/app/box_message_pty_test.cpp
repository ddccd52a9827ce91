// Messages from the box into codex, which takes an Enter that closely follows typed text as a line
// break in its input: into a fake codex that does so within a window, and into a replay of the real
// codex 0.177.3 taking such an Enter as a line break, a long line, two lines and a line it shows
// in part. What the box sends is sent, or the user is told and the text kept.
#include <gtest/gtest.h>

#include "app/actions.h"
#include "limits/limits.h"
#include "support/continue_frames.h"
#include "support/eventually.h"
#include "support/knobs.h"
#include "support/recordings.h"
#include "support/replay_terminal.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/clock.h"
#include "term/terminal.h"

using namespace std::chrono_literals;
using testing_support::eventually;

namespace {

struct BoxToCodex : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;
    std::unique_ptr<app::Quillmesh> q = app.start();
    std::vector<std::string> typed;  // what the program typed into the agent
    std::uint64_t frame = 0;

    app::Tab& codex_tab() {
        q->projects.push_back(app::Project::for_folder(home.root().string()));
        app::Tab t;
        t.id = 1;
        t.kind = app::TabKind::Codex;
        t.title = "agent";
        t.custom_title = true;
        q->projects[0].tabs.push_back(std::move(t));
        return q->projects[0].tabs[0];
    }
    // What the box sends, as the frame carries it out.
    void send(const app::Tab& tab, std::string text) {
        app.clock.ms = term::now_ms();  // the clock the frames run on
        std::vector<app::Action> actions{app::Action::Submit{std::move(text), tab.id}};
        q->run_actions(actions);
    }
    void watch_typing(app::Tab& tab) {
        tab.terminal->set_input_observer([this](std::string_view bytes) { typed.emplace_back(bytes); });
    }
    // The housekeeping's frames, as it asks for them while a message waits, until none does.
    void until_sent_or_told(app::Tab& tab) {
        ASSERT_TRUE(testing_support::frames_until(*q, app.clock, frame, term::now_ms(), [&] {
            return tab.box_messages.empty();
        })) << tab.terminal->screen_text();
    }
};

}  // namespace

// The fake takes an Enter within 0.1 s of typed text as a line break, or every Enter ("never").
TEST_F(BoxToCodex, TheFakeCodexGetsWhatTheBoxSendsOrTheUserIsTold) {
    const std::string not_sent = "The message to agent was not sent; it is still in its input line.";
    struct Case {
        const char* what;
        const char* enter_window;
        std::vector<std::string> messages;
        std::vector<std::string> typed;
        std::string sent;
        std::string notice;
    } cases[] = {
        {"one line",
         "0.1",
         {"hello from the box number one"},
         {"hello from the box number one", "\r"},
         "hello from the box number one\n",
         ""},
        {"two sent at once go one after the other",
         "0.1",
         {"first message", "second message"},
         {"first message", "\r", "second message", "\r"},
         "first message\nsecond message\n",
         ""},
        {"every Enter a line break",
         "never",
         {"hello from the box number one"},
         {"hello from the box number one", "\r", "\x7f", "\r", "\x7f", "\r", "\x7f"},
         "",
         not_sent},
    };
    q->settings.codex_cmd = testing_support::fake_agent("codex").string();
    app::Tab& tab = codex_tab();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        typed.clear();
        q->notice.reset();
        {
            testing_support::Knobs knobs(
                std::vector<std::pair<std::string, std::string>>{{"FAKE_AGENT_ENTER_WINDOW", c.enter_window}});
            tab.stop();
            q->ensure_started(0, 0);
        }
        ASSERT_TRUE(eventually([&] { return tab.terminal->screen_text().find("Ask Codex") != std::string::npos; }))
            << tab.terminal->screen_text();
        watch_typing(tab);
        for (const std::string& message : c.messages) send(tab, message);
        until_sent_or_told(tab);

        EXPECT_EQ(typed, c.typed);
        const auto runs = testing_support::fake_runs(home.home() / ".fake-agents", "codex");
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.back().input, c.sent);
        EXPECT_EQ(q->notice ? q->notice->text : "", c.notice);
        EXPECT_TRUE(tab.message.utf8().empty());
        if (c.sent.empty()) {
            EXPECT_EQ(limits::input_line(tab.terminal->screen_text()), c.messages[0]);
        } else {
            const std::string last = "\u2022 Fake reply: " + c.messages.back();
            EXPECT_TRUE(eventually([&] { return tab.terminal->screen_text().find(last) != std::string::npos; }))
                << tab.terminal->screen_text();
        }
    }
}

// The real codex took the first Enter as a line break: it is taken back and Enter pressed again.
// A line of 326 characters shows 0.33 s after it was typed, two lines come as one paste, and a line
// of 1809 characters shows its start, nothing for a second, then its start and a mark for the rest.
// Each is sent once it shows and the screen has settled, the next typed once the one before went.
TEST_F(BoxToCodex, TheRealCodexTakesEveryMessageOfTheBox) {
    const std::string recording = "codex_box_message";
    app::Tab& tab = codex_tab();
    tab.terminal = testing_support::spawn_replay(recording, home.root().string());
    testing_support::follow_sizes(*tab.terminal, recording);
    ASSERT_TRUE(eventually([&] { return tab.terminal->screen_text().find("Ask Codex") != std::string::npos; }));
    watch_typing(tab);

    // The keys the recording was typed with: the messages, each as the program types it, an Enter
    // after each, a Backspace after the first's line break.
    std::vector<std::string> keys;
    for (const auto& r : testing_support::read_recording(recording))
        if (r.kind == testing_support::Recorded::Kind::Input) keys.push_back(r.bytes);
    ASSERT_EQ(keys.size(), 10u);
    const std::string paste_start = "\x1b[200~", paste_end = "\x1b[201~";
    for (const std::string& key : keys) {
        if (key == "\r" || key == "\x7f") continue;
        const bool pasted = key.starts_with(paste_start);
        send(tab, pasted ? key.substr(paste_start.size(), key.size() - paste_start.size() - paste_end.size()) : key);
    }
    until_sent_or_told(tab);

    EXPECT_EQ(typed, keys);
    EXPECT_FALSE(q->notice);
    EXPECT_TRUE(eventually([&] { return tab.terminal->title() == "replayed"; })) << tab.terminal->screen_text();
}
