// Usage limits as the real agents show them, replayed through a real terminal with the timing
// they were recorded with: what the tab says, the notifications, and every byte the program types.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "app/save_file.h"
#include "app/usage_limit_watch.h"
#include "gui/repaint.h"
#include "limits/limits.h"
#include "support/continue_frames.h"
#include "support/eventually.h"
#include "support/replay_terminal.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/clock.h"
#include "term/terminal.h"

using testing_support::eventually;

namespace {

constexpr std::uint64_t kMinute = 60'000;

// A moment of next year in UTC: ahead of the real clock the terminals stamp their output with, so
// the agent counts as quiet whenever the test looks.
std::uint64_t next_year(int month, int day, int hour, int minute) {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    gmtime_r(&now, &t);
    std::tm at{};
    at.tm_year = t.tm_year + 1;
    at.tm_mon = month - 1;
    at.tm_mday = day;
    at.tm_hour = hour;
    at.tm_min = minute;
    return std::uint64_t(timegm(&at)) * 1000;
}

std::string weekday(std::uint64_t ms) {
    std::time_t t = std::time_t(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char out[8];
    std::strftime(out, sizeof out, "%a", &tm);
    return out;
}

struct UsageLimitReplay : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;
    std::vector<std::string> notes, sounds;
    std::vector<std::string> typed;  // what the program typed into the agent
    std::unique_ptr<app::Quillmesh> q;
    std::uint64_t frame = 0;

    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        q = app.start_with(app.noting(notes, &sounds));
        q->projects.push_back(app::Project::for_folder(home.root().string()));
        q->projects[0].name = "web";
    }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }

    // A fresh tab replaying `name` up to `ready`, where the user sends "hello" and the agent hits
    // its limit, shown once `limited` is on screen.
    app::Tab& hello(const std::string& name, const std::string& ready, const std::string& limited) {
        notes.clear();
        typed.clear();
        q->projects[0].tabs.clear();
        app::Tab& tab = replay(name);
        shows(tab, ready);
        user(tab, "hello");
        user(tab, "\r");
        shows(tab, limited);
        return tab;
    }

    // A tab replaying tests/fixtures/recordings/<name>.rec. The user's own keys go in through
    // `user`, which the program's typing is told apart from.
    app::Tab& replay(const std::string& name) {
        app::Tab t;
        t.id = 1;
        t.title = "agent";
        t.custom_title = true;
        t.terminal = testing_support::spawn_replay(name, home.root().string());
        t.terminal->set_input_observer([this](std::string_view bytes) {
            if (!by_user) typed.emplace_back(bytes);
        });
        q->projects[0].tabs.push_back(std::move(t));
        app::Tab& tab = q->projects[0].tabs.back();
        by_user = true;  // the answer to the replayer's size is not the program's typing
        testing_support::follow_sizes(*tab.terminal, name);
        by_user = false;
        return tab;
    }
    // The user's keys, noted on the tab as the keyboard notes them.
    void user(app::Tab& tab, std::string_view keys) {
        focus(tab, keys);
        tab.last_input_ms = app.clock.ms;
    }
    // The terminal's report that the window came to the front (or other bytes the user did not type).
    void focus(app::Tab& tab, std::string_view bytes = "\x1b[I") {
        by_user = true;
        tab.terminal->write(bytes);
        by_user = false;
    }
    void shows(app::Tab& tab, const std::string& text) {
        ASSERT_TRUE(eventually([&] { return tab.terminal->screen_text().find(text) != std::string::npos; }))
            << "waiting for " << text << " on\n"
            << tab.terminal->screen_text();
    }
    // One usage-limit look at `ms`, as every 45th frame makes it.
    void check_at(std::uint64_t ms) {
        app.clock.ms = ms;
        frame = (frame / 45 + 1) * 45;
        q->set_frame(frame);
        q->tick();
    }
    // Typed "continue" showed in the input line: Enter once the input has settled, and the agent
    // is said to continue once it took it.
    void enter_follows(app::Tab& tab, std::uint64_t from) {
        ASSERT_TRUE(testing_support::frames_until(*q, app.clock, frame, from, [&] { return typed.size() == 2; }))
            << tab.terminal->screen_text();
        EXPECT_EQ(typed, (std::vector<std::string>{"continue", "\r"}));
        const size_t told = notes.size();
        ASSERT_TRUE(testing_support::frames_until(*q, app.clock, frame, app.clock.ms,
                                                  [&] { return !app::typed_continue_pending(tab); }))
            << tab.terminal->screen_text();
        ASSERT_EQ(notes.size(), told + 1);
        EXPECT_EQ(notes.back(), "agent is continuing after its usage limit.");
    }

private:
    bool by_user = false;
};

}  // namespace

TEST_F(UsageLimitReplay, TheCodexPopupIsNeverAnsweredAndTheResetIsLeftToTheUser) {
    app::Tab& tab = hello("codex_limit_popup", "Ask Codex to do anything", "esc back");
    ASSERT_NE(tab.terminal->screen_text().find("Try again at 12:34 PM."), std::string::npos);

    const std::uint64_t reset = next_year(6, 10, 12, 34);
    check_at(reset - 30 * kMinute);
    EXPECT_EQ(notes, std::vector<std::string>{"agent hit its usage limit. It will continue at 12:34."});

    sounds.clear();
    q->notice.reset();
    check_at(reset + kMinute);
    check_at(reset + kMinute + 45'000);
    EXPECT_TRUE(typed.empty()) << typed[0];
    EXPECT_EQ(tab.status(app.clock.ms), app::TabStatus::YourMove);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1], "The usage limit of agent has reset. It waits for your answer.");
    EXPECT_EQ(sounds, std::vector<std::string>{"Knock knock"});
    ASSERT_TRUE(q->notice);
    EXPECT_EQ(q->notice->text, "Your move \u00b7 web \u00b7 agent is asking you something");

    // The user closes the popup: the limit was theirs to answer, nothing is typed later either.
    user(tab, "\x1b");
    check_at(reset + 2 * kMinute);
    check_at(reset + 90 * kMinute);
    EXPECT_TRUE(typed.empty());
    EXPECT_EQ(notes.size(), 2u);
}

TEST_F(UsageLimitReplay, ClaudesLimitIsKeptAfterItsOwnContinueIsCancelledAndContinuedAtTheReset) {
    const std::uint64_t reset = next_year(6, 10, 12, 21);
    struct Case {
        const char* what;
        std::vector<std::uint64_t> looks;  // after Esc, before the continue
        std::uint64_t continue_at;
    } cases[] = {
        {"looked at before the reset", {reset - 10 * kMinute, reset + kMinute - 1}, reset + kMinute},
        // The footer with the reset is gone and "resets 12:21pm" is long past: still the same reset.
        {"first looked at again long after the reset", {}, reset + 5 * kMinute},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::Tab& tab = hello("claude_5_hour_limit_esc", "auto mode on", "esc to cancel");
        check_at(reset - 20 * kMinute);
        EXPECT_EQ(notes, std::vector<std::string>{"agent hit its usage limit. It will continue at 12:21."});

        // Esc cancels the agent's own continue and takes its footer away; the limit stays.
        user(tab, "\x1b");
        shows(tab, "Automatic continue cancelled");
        for (std::uint64_t at : c.looks) {
            check_at(at);
            EXPECT_TRUE(tab.limit_waiting);
        }
        EXPECT_TRUE(typed.empty());
        EXPECT_EQ(notes.size(), 1u);

        // "continue" goes into the input line; Enter only once it shows there and the input has
        // settled, looked for on the next ticks, which the housekeeping asks for at once.
        app.cc.repaint->wake_taken();
        check_at(c.continue_at);
        EXPECT_EQ(typed, std::vector<std::string>{"continue"});
        EXPECT_LE(app.cc.repaint->next_wake(), gui::Repaint::Clock::now() + std::chrono::milliseconds(50));
        EXPECT_EQ(notes.size(), 1u);
        shows(tab, "\u276f\u00a0continue");  // claude puts a no-break space after its mark
        enter_follows(tab, c.continue_at);
        shows(tab, "Carrying on.");

        // The limit's words are still on screen: nothing more.
        check_at(c.continue_at + 3 * kMinute);
        check_at(reset + 30 * kMinute);
        EXPECT_EQ(typed.size(), 2u);
        EXPECT_EQ(notes.size(), 2u);
    }
}

TEST_F(UsageLimitReplay, ARedrawIsNoWorkThatEndsALimitWorkThatLastsIs) {
    const std::uint64_t reset = next_year(6, 10, 12, 21);
    struct Case {
        const char* what;
        std::uint64_t output_for;  // ms of output, one write every 100 ms
        std::vector<std::string> typed;
    } cases[] = {
        {"the footer redrawn as the reset passes", 200, {"continue"}},
        {"the agent's own continue, working", 4'000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::Tab& tab = hello("claude_5_hour_limit_esc", "auto mode on", "esc to cancel");
        check_at(reset - 20 * kMinute);
        user(tab, "\x1b");
        shows(tab, "Automatic continue cancelled");
        // Frame by frame through the output and the quiet after it.
        const std::uint64_t start = reset + 10'000;
        for (std::uint64_t t = start; t <= start + c.output_for + 2'000; t += 100) {
            if (t <= start + c.output_for) tab.terminal->set_last_output_ms(t);
            app.clock.ms = t;
            q->set_frame(++frame);
            q->tick();
        }
        check_at(reset + kMinute);
        EXPECT_EQ(typed, c.typed);
    }
}

TEST_F(UsageLimitReplay, ClaudesWeeklyLimitInAFreshConversation) {
    const std::uint64_t reset = next_year(12, 16, 10, 33);
    const std::string continues =
        "agent hit its usage limit. It will continue on " + weekday(reset) + " 16 Dec at 10:33.";
    struct Case {
        const char* what;
        bool stop_and_wait;  // the user picks "Stop and wait for limit to reset"; else the menu stays
        std::vector<std::string> typed;
        std::vector<std::string> notes;
    } cases[] = {
        {"the menu still open at the reset",
         false,
         {},
         {continues, "The usage limit of agent has reset. It waits for your answer."}},
        {"stopped to wait", true, {"continue", "\r"}, {continues, "agent is continuing after its usage limit."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::Tab& tab = hello("claude_weekly_limit_menu", "auto mode on", "enter to confirm");
        if (c.stop_and_wait) {
            user(tab, "\r");
            ASSERT_TRUE(
                eventually([&] { return tab.terminal->screen_text().find("enter to confirm") == std::string::npos; }));
        }
        check_at(next_year(12, 13, 12, 0));
        EXPECT_TRUE(tab.limit_waiting);
        check_at(reset + kMinute);
        if (c.stop_and_wait) {
            shows(tab, "\u276f\u00a0continue");  // claude puts a no-break space after its mark
            enter_follows(tab, reset + kMinute);
            shows(tab, "Carrying on.");
        }
        check_at(reset + 2 * kMinute);
        EXPECT_EQ(typed, c.typed);
        EXPECT_EQ(notes, c.notes);
    }
}

TEST_F(UsageLimitReplay, ClaudesOwnContinueIsLeftToIt) {
    const std::uint64_t reset = next_year(6, 10, 16, 59);
    for (const char* name : {"claude_5_hour_limit_continues", "claude_weekly_limit_continues"}) {
        SCOPED_TRACE(name);
        sounds.clear();
        q->notice.reset();
        app.clock.ms = reset - 20 * kMinute;
        app::Tab& tab = hello(name, "auto mode on", "esc to cancel");

        // Its footer's "esc to cancel" asks nothing: the tab waits on its limit.
        check_at(reset - 10 * kMinute);
        EXPECT_EQ(notes, std::vector<std::string>{"agent hit its usage limit. It will continue at 16:59."});
        EXPECT_FALSE(tab.asking);
        EXPECT_EQ(tab.status(app.clock.ms), app::TabStatus::Ready);
        EXPECT_TRUE(tab.limit_waiting);

        // "Continuing shortly" after the reset, and still a minute after it: nothing typed.
        focus(tab);
        shows(tab, "shortly");
        check_at(reset + kMinute);
        check_at(reset + 100'000);
        EXPECT_TRUE(typed.empty());
        EXPECT_FALSE(tab.asking);
        EXPECT_TRUE(tab.limit_waiting);

        // Claude's own request: the tab works, then it is done. The terminal stamps output with the
        // real clock: its recorded 0.2 s of output are stamped on the test's clock, frame by frame.
        focus(tab);
        shows(tab, "for 0s");
        std::vector<app::TabStatus> statuses;
        const std::uint64_t own = reset + 110'000;
        for (std::uint64_t t = own; t <= own + 4'000; t += 100) {
            if (t <= own + 200) tab.terminal->set_last_output_ms(t);
            app.clock.ms = t;
            q->set_frame(++frame);
            q->tick();
            if (statuses.empty() || statuses.back() != tab.status(t)) statuses.push_back(tab.status(t));
        }
        EXPECT_EQ(statuses, (std::vector<app::TabStatus>{app::TabStatus::Working, app::TabStatus::Ready}));
        check_at(reset + 3 * kMinute);
        check_at(reset + 30 * kMinute);
        EXPECT_TRUE(typed.empty());
        EXPECT_EQ(notes, (std::vector<std::string>{"agent hit its usage limit. It will continue at 16:59.",
                                                   "agent is continuing after its usage limit."}));
        EXPECT_FALSE(tab.limit_waiting);
        EXPECT_TRUE(sounds.empty());
        EXPECT_FALSE(q->notice);
    }
}

TEST_F(UsageLimitReplay, ADraftTypedAtAPersonsPaceIsNoWorkAndIsNeverAddedTo) {
    const std::uint64_t reset = next_year(6, 10, 17, 4);
    app::Tab& tab = hello("claude_5_hour_limit_draft", "auto mode on", "esc to cancel");
    check_at(reset - 20 * kMinute);
    ASSERT_TRUE(tab.limit_waiting);

    // Esc, then the draft a key at a time with a pause between its words; each key is echoed at
    // once (claude redraws its input box after Esc a while longer), and the housekeeping runs
    // every 100 ms throughout. Typing and echo together last longer than any work that ends a limit.
    struct Key {
        std::string keys;
        std::uint64_t echo_for;  // ms of output it brings
    };
    std::vector<Key> keys{{"\x1b", 900}};
    for (char c : std::string("my draft")) keys.push_back({std::string(1, c), 40});
    std::uint64_t t = reset - 15 * kMinute;
    for (const Key& key : keys) {
        app.clock.ms = t;
        user(tab, key.keys);
        const std::uint64_t echo_until = t + key.echo_for;
        // 600 ms to the next key, 1.5 s before the second word.
        const std::uint64_t next = t + (key.keys == " " ? 1'500 : 600);
        for (; t < next; t += 100) {
            tab.terminal->set_last_output_ms(std::min(t, echo_until));
            app.clock.ms = t;
            q->set_frame(++frame);
            q->tick();
        }
    }
    shows(tab, "my draft");
    for (const std::uint64_t end = t + 3'000; t < end; t += 100) {
        app.clock.ms = t;
        q->set_frame(++frame);
        q->tick();
    }
    // Nothing of this dealt with the limit, on screen or in the saved state.
    EXPECT_TRUE(tab.limit_waiting);
    EXPECT_EQ(tab.continued_reset_ms, 0u);
    q->wait_for_saves();
    const auto saved = app::read_state(testing_support::read_file(home.data() / "state.json"));
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->projects.at(0).tabs.size(), 1u);
    EXPECT_TRUE(saved->projects[0].tabs[0].limit_waiting);
    EXPECT_EQ(saved->projects[0].tabs[0].continued_reset_ms, 0u);

    sounds.clear();
    check_at(reset + kMinute);
    check_at(reset + 5 * kMinute);
    EXPECT_TRUE(typed.empty());
    EXPECT_EQ(limits::input_line(tab.terminal->screen_text()), "my draft");
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "agent hit its usage limit. It will continue at 17:04.",
                         "The usage limit of agent has reset. Your unsent text is still in its input line."}));
    EXPECT_EQ(tab.status(app.clock.ms), app::TabStatus::YourMove);
    EXPECT_EQ(sounds, std::vector<std::string>{"Knock knock"});
    ASSERT_TRUE(q->notice);
    EXPECT_EQ(q->notice->text, "Your move \u00b7 web \u00b7 agent is asking you something");
}

// Signed in, claude continues by itself after the reset and is answered at once with the same
// limit for the next day, its footer back ("Continuing automatically at 12:40am"). That is a new
// limit: told, and kept with tomorrow's reset. Nothing is typed: claude will continue by itself.
TEST_F(UsageLimitReplay, ClaudesOwnContinueAnsweredByTheSameLimitIsTomorrowsLimit) {
    const std::uint64_t reset = next_year(6, 10, 0, 40);
    app.clock.ms = reset - 20 * kMinute;
    app::Tab& tab = hello("claude_5_hour_limit_daily", "for agents", "esc to cancel");
    check_at(reset - 10 * kMinute);
    const std::string first = "agent hit its usage limit. It will continue at 00:40.";
    EXPECT_EQ(notes, std::vector<std::string>{first});

    focus(tab);
    shows(tab, "shortly \u00b7 esc to cancel");
    check_at(reset + kMinute);
    check_at(reset + 80'000);
    EXPECT_TRUE(typed.empty());
    EXPECT_EQ(notes.size(), 1u);

    // Its own request and the answer: the limit again, below the line that says it continued.
    focus(tab);
    ASSERT_TRUE(eventually([&] {
        const std::string screen = tab.terminal->screen_text();
        const size_t at = screen.find("hit your 5-hour limit");
        return at != std::string::npos && screen.find("hit your 5-hour limit", at + 1) != std::string::npos;
    })) << tab.terminal->screen_text();
    // The terminal stamps output with the real clock: its moment of work is stamped on the test's.
    const std::uint64_t own = reset + 81'000;
    for (std::uint64_t t = own; t <= own + 4'000; t += 100) {
        if (t <= own + 100) tab.terminal->set_last_output_ms(t);
        app.clock.ms = t;
        q->set_frame(++frame);
        q->tick();
    }
    check_at(reset + 3 * kMinute);
    const std::uint64_t tomorrow = reset + 24 * 60 * kMinute;
    EXPECT_EQ(notes, (std::vector<std::string>{first, "agent hit its usage limit. It will continue " +
                                                          limits::when(tomorrow, app.clock.ms) + "."}));
    EXPECT_TRUE(tab.limit_waiting);
    EXPECT_EQ(tab.limit_reset_ms, tomorrow);
    check_at(reset + 30 * kMinute);
    check_at(tomorrow - kMinute);
    EXPECT_TRUE(typed.empty());
    EXPECT_EQ(notes.size(), 2u);
}
