// What the user types is not the agent's work: the fake claude on a real terminal in real time,
// with a draft typed key by key, and the finish signals of the housekeeping watched.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "support/eventually.h"
#include "support/knobs.h"
#include "support/shift_enter.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/clock.h"
#include "term/terminal.h"

using namespace std::chrono_literals;
using testing_support::eventually;

namespace {

struct TypingPty : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;
    std::vector<std::string> notes, sounds;
    std::unique_ptr<app::Quillmesh> q;
    std::uint64_t frame = 0;
    std::vector<app::TabStatus> statuses;  // the agent's status at every frame

    void SetUp() override {
        app::Services s = app.services();
        s.notify = [this](const std::string&, const std::string& body, std::uint64_t) { notes.push_back(body); };
        s.play_sound = [this](const std::string& name) { sounds.push_back(name); };
        q = app.start_with(s);
        std::filesystem::create_directories(home.root() / "other");
        q->add_project((home.root() / "other").string());
        testing_support::add_fake_claude_project(*q, home.root());
    }
    app::Tab& agent() { return q->projects[1].tabs[0]; }
    // The agent started and shown, once its start-up output no longer counts as work.
    app::Tab& start() {
        q->active = 1;
        app::Tab& tab = agent();
        tab.title = "Claude 5";
        tab.custom_title = true;
        q->ensure_started(1, 0);
        // Its prompt, after the input's gutter if it has one.
        EXPECT_TRUE(eventually([&] {
            const std::string screen = tab.terminal->screen_text();
            return screen.find("\n>") != std::string::npos || screen.find("\n▌ >") != std::string::npos;
        })) << tab.terminal->screen_text();
        EXPECT_TRUE(run([&] { return tab.status(term::now_ms()) == app::TabStatus::Ready; }));
        statuses.clear();
        return tab;
    }
    // Frames on the clock the terminal stamps its output with, until `done` holds.
    bool run(const std::function<bool()>& done, std::chrono::seconds limit = 60s) {
        return eventually(
            [&] {
                frame_now();
                return done();
            },
            limit);
    }
    void frame_now() {
        app.clock.ms = term::now_ms();
        q->set_frame(++frame);
        q->tick();
        statuses.push_back(agent().status(app.clock.ms));
    }
    // Keys as the keyboard hands them over, a frame after each.
    void type(std::string_view text, std::chrono::milliseconds apart, std::string_view line_break = "\x1b\r") {
        std::size_t line = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A line break in a draft is Shift+Enter (or what `line_break` says); the next line is
            // typed once the agent drew the last one again above it, as a person sees it do before
            // going on.
            const bool shift_enter = text[i] == '\n';
            agent().terminal->write(shift_enter ? line_break : text.substr(i, 1));
            agent().last_input_ms = term::now_ms();
            std::this_thread::sleep_for(apart);
            frame_now();
            if (shift_enter) {
                const std::string_view sent = text.substr(line, i - line);
                ASSERT_TRUE(run([&] { return testing_support::drawn_above_the_cursor(*agent().terminal, sent); }))
                    << agent().terminal->screen_text();
                line = i + 1;
            }
        }
    }
    bool ever(app::TabStatus status) const {
        return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
    }
};

// A twenty-line draft, echoed and drawn again line by line.
std::string draft() {
    std::string text;
    for (int i = 1; i <= 20; ++i) text += "line " + std::to_string(i) + (i < 20 ? "\n" : "");
    return text;
}

}  // namespace

// Its lines broken with Shift+Enter, or with a backslash before Enter, which claude (drawing its
// input as it does) takes as a line break too, also in an input drawn in a gutter.
struct DraftCase {
    const char* name;
    const char* line_break;
    std::vector<std::pair<std::string, std::string>> knobs;
};

void PrintTo(const DraftCase& c, std::ostream* out) { *out << c.name; }

struct DraftPty : TypingPty, ::testing::WithParamInterface<DraftCase> {};

INSTANTIATE_TEST_SUITE_P(
    LineBreaks, DraftPty,
    ::testing::Values(DraftCase{"ShiftEnter", "\x1b\r", {}},
                      DraftCase{"Backslash", "\\\r", {{"FAKE_AGENT_DRAWN", "1"}}},
                      DraftCase{"BackslashInAGutter", "\\\r", {{"FAKE_AGENT_DRAWN", "1"}, {"FAKE_AGENT_GUTTER", "▌"}}}),
    [](const auto& info) { return info.param.name; });

TEST_P(DraftPty, ADraftTypedAndLeftUnsentIsNoWork) {
    testing_support::Knobs knobs(GetParam().knobs);
    app::Tab& tab = start();
    const std::uint64_t worked = tab.terminal->last_output_ms();
    type(draft(), 50ms, GetParam().line_break);  // about ten seconds
    ASSERT_TRUE(eventually([&] { return tab.terminal->screen_text().find("line 20") != std::string::npos; }))
        << tab.terminal->screen_text();
    q->active = 0;  // another tab chosen
    // Frames until the last echo would have ended a stretch of work, and well after.
    const std::uint64_t typed = term::now_ms();
    run([&] { return term::now_ms() > typed + 2 * app::kWorkingWindowMs; });
    app.clock.ms = term::now_ms() + 10'000;
    q->tick();

    EXPECT_EQ(tab.terminal->last_output_ms(), worked);
    EXPECT_FALSE(ever(app::TabStatus::Working));
    EXPECT_FALSE(tab.unseen_finish);
    EXPECT_TRUE(notes.empty()) << notes[0];
    EXPECT_TRUE(sounds.empty());
}

// A shell under a terminal multiplexer keeps a status row under its prompt, which names the command
// run once Enter has taken the cursor under the command line: only an agent takes an Enter for a
// line break in its input, and what a shell runs is work.
TEST_F(TypingPty, ACommandRunInAShellUnderAStatusRowIsWork) {
    testing_support::Knobs shell(std::vector<std::pair<std::string, std::string>>{{"SHELL", "/bin/bash"}});
    // The status row on the screen's last line, out of the scrolling region.
    testing_support::write_file(home.home() / ".bash_profile",
                                "PS1='qm$ '\n"
                                "status() { local rows cols; read -r rows cols < <(stty size); "
                                "printf '\\e7\\e[1;%dr\\e[%d;1H[0] bash  status row\\e8' $((rows - 1)) \"$rows\"; "
                                "PS0=\"\\e7\\e[$rows;1H[0] sleep status row\\e8\"; }\n"
                                "PROMPT_COMMAND=status\n");
    q->active = 0;
    q->new_tab(app::TabKind::Shell);
    const std::size_t shell_tab = q->projects[0].tabs.size() - 1;
    q->ensure_started(0, shell_tab);
    term::Terminal& terminal = *q->projects[0].tabs[shell_tab].terminal;
    const auto shows = [&](std::string_view text) {
        return eventually([&] { return terminal.screen_text().find(text) != std::string::npos; });
    };
    ASSERT_TRUE(shows("status row")) << terminal.screen_text();
    // What it runs answers later than the typing before it keeps a stretch of work going.
    terminal.write("sleep 2; echo ran");
    ASSERT_TRUE(shows("qm$ sleep 2; echo ran")) << terminal.screen_text();
    const term::Turn before = terminal.last_turn();

    const std::uint64_t entered = term::now_ms();
    terminal.write("\r");
    ASSERT_TRUE(shows("\nran\n")) << terminal.screen_text();
    EXPECT_TRUE(eventually([&] { return terminal.last_output_ms() >= entered + 2000; }));
    EXPECT_NE(terminal.last_turn().serial, before.serial);
    EXPECT_EQ(terminal.last_turn().typed, "sleep 2; echo ran");
}

TEST_F(TypingPty, WorkAfterSomethingSentCountsFromItsStart) {
    setenv("FAKE_AGENT_WORK_PAUSE", "0.2", 1);
    app::Tab& tab = start();
    unsetenv("FAKE_AGENT_WORK_PAUSE");
    type("/work 50", 20ms);
    const std::uint64_t sent = term::now_ms();
    type("\r", 0ms);
    q->active = 0;
    ASSERT_TRUE(run([&] { return tab.terminal->screen_text().find("Fake reply: /work 50") != std::string::npos; }))
        << tab.terminal->screen_text();
    // The answer is work from its first line.
    EXPECT_GE(tab.terminal->last_output_ms(), sent);
    ASSERT_TRUE(run([&] { return !notes.empty(); })) << tab.terminal->screen_text();

    EXPECT_EQ(notes, std::vector<std::string>{"Claude 5 is ready"});
    EXPECT_NE(tab.terminal->screen_text().find("working 50"), std::string::npos);
    EXPECT_TRUE(tab.unseen_finish);
    EXPECT_EQ(sounds, std::vector<std::string>{"Soft bell"});
}

TEST_F(TypingPty, TypingWhileTheAgentWorksKeepsItsWorkWhole) {
    setenv("FAKE_AGENT_WORK_PAUSE", "0.2", 1);
    app::Tab& tab = start();
    unsetenv("FAKE_AGENT_WORK_PAUSE");
    type("/work 80\r", 20ms);
    ASSERT_TRUE(run([&] { return tab.terminal->screen_text().find("working 10") != std::string::npos; }))
        << tab.terminal->screen_text();
    // The next message written while it works, and another tab chosen.
    const std::uint64_t typing = term::now_ms();
    type("and then the tests", 100ms);
    q->active = 0;
    ASSERT_TRUE(run([&] { return !notes.empty(); })) << tab.terminal->screen_text();

    // One stretch of work, from before the typing to the agent's last line.
    EXPECT_EQ(notes, std::vector<std::string>{"Claude 5 is ready"});
    EXPECT_LT(tab.work_started_ms, typing);
    EXPECT_NE(tab.terminal->screen_text().find("working 80"), std::string::npos);
    EXPECT_TRUE(tab.unseen_finish);
}

// A short answer, and a long draft begun the moment it ends: the echo keeps the stretch going, but
// the agent itself worked for a moment only.
TEST_F(TypingPty, ADraftBegunAsAShortAnswerEndsLeavesItAShortStretch) {
    setenv("FAKE_AGENT_WORK_PAUSE", "0.2", 1);
    app::Tab& tab = start();
    unsetenv("FAKE_AGENT_WORK_PAUSE");
    type("/work 10\r", 20ms);
    ASSERT_TRUE(run([&] { return tab.terminal->screen_text().find("working 10") != std::string::npos; }))
        << tab.terminal->screen_text();
    type(draft(), 50ms);
    ASSERT_TRUE(eventually([&] { return tab.terminal->screen_text().find("line 20") != std::string::npos; }))
        << tab.terminal->screen_text();
    q->active = 0;
    const std::uint64_t typed = term::now_ms();
    run([&] { return term::now_ms() > typed + 2 * app::kWorkingWindowMs; });
    app.clock.ms = term::now_ms() + 10'000;
    q->tick();

    EXPECT_FALSE(tab.unseen_finish);
    EXPECT_TRUE(notes.empty()) << notes[0];
    EXPECT_TRUE(sounds.empty());
}
