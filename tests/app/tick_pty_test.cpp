// The housekeeping reading real terminals: agents that ask, and a usage limit continued.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <thread>
#include <vector>

#include "app/usage_limit_watch.h"
#include "limits/limits.h"
#include "process/shell_quote.h"
#include "support/continue_frames.h"
#include "support/eventually.h"
#include "support/knobs.h"
#include "support/fake_agents.h"
#include "support/recordings.h"
#include "support/replay_terminal.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/clock.h"
#include "term/terminal.h"
#include "utf8_text/utf8_text.h"

using namespace std::chrono_literals;
using testing_support::eventually;

namespace {

struct TickPty : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;
    std::vector<std::string> notes, sounds;
    std::unique_ptr<app::Quillmesh> q;
    // The housekeeping runs on a clock of its own, far from the one the agents stamp their files
    // with: their files record none of their answers, and the screen tells their limits.
    testing_support::Knobs knobs{{{"FAKE_AGENT_ANSWERS", "none"}}};

    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        app::Services s = app.services();
        s.notify = [this](const std::string&, const std::string& body, std::uint64_t) { notes.push_back(body); };
        s.play_sound = [this](const std::string& name) { sounds.push_back(name); };
        q = app.start_with(s);
        q->projects.push_back(app::Project::for_folder(home.root().string()));
        q->projects[0].name = "web";
    }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }
    // A tab whose program prints `screen` and waits.
    app::Tab& agent(std::uint64_t id, const std::string& title, const std::string& screen, const std::string& marker) {
        app::Tab t;
        t.id = id;
        t.title = title;
        t.custom_title = true;
        t.terminal =
            term::Terminal::spawn("printf " + app::shell_quote(screen) + "; sleep 1000", home.root().string(), {});
        q->projects[0].tabs.push_back(std::move(t));
        app::Tab& added = q->projects[0].tabs.back();
        EXPECT_TRUE(eventually([&] { return added.terminal->screen_text().find(marker) != std::string::npos; }))
            << added.terminal->screen_text();
        // What the program types goes to the command only once it holds the terminal.
        EXPECT_TRUE(eventually([&] { return added.terminal->command_in_foreground(); }));
        // The terminals stamp their output with the real clock.
        app.clock.ms = term::now_ms();
        return added;
    }
    // A tab playing a recording of tests/fixtures/recordings onto its pty, `speed` times faster.
    // Where the recording takes a size, the terminal takes it too before the play goes on;
    // `at_size` is told the recorded time of each.
    app::Tab& replay(std::uint64_t id, const std::string& recording, int speed,
                     const std::function<void(std::uint64_t)>& at_size = {}) {
        app::Tab t;
        t.id = id;
        t.kind = app::TabKind::Claude;
        t.title = recording;
        t.custom_title = true;
        t.terminal = testing_support::spawn_replay(recording, home.root().string(), speed, "claude");
        q->projects[0].tabs.push_back(std::move(t));
        app::Tab& tab = q->projects[0].tabs.back();
        testing_support::follow_sizes(*tab.terminal, recording, at_size);
        EXPECT_TRUE(eventually([&] { return tab.terminal->title() == "replayed"; })) << recording;
        return tab;
    }
};

}  // namespace

TEST_F(TickPty, TwoAgentsAskingAtOnce) {
    const std::string box = "│ Do you want to proceed? │\\n│ ❯ 1. Yes │\\n│   2. No │\\n";
    agent(1, "a", box, "proceed");
    agent(2, "b", box, "proceed");
    app.clock.advance(2s);  // both quiet now
    q->set_frame(15);
    q->tick();
    EXPECT_TRUE(q->projects[0].tabs[0].asking);
    EXPECT_TRUE(q->projects[0].tabs[1].asking);
    EXPECT_EQ(sounds, std::vector<std::string>{"Knock knock"});
    // Only the tab out of sight is notified; the note names both.
    EXPECT_EQ(notes, std::vector<std::string>{"Your move: b is asking you something"});
    ASSERT_TRUE(q->notice);
    EXPECT_EQ(q->notice->text, "Your move \u00b7 2 agents are asking you something: web \u00b7 a, web \u00b7 b");

    // Still asking on the next check: nothing new.
    q->set_frame(30);
    q->tick();
    EXPECT_EQ(sounds.size(), 1u);
}

// Noon UTC on 10 June of next year: ahead of the real clock the terminals stamp output with, so
// every agent counts as quiet.
std::uint64_t next_june_noon() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    gmtime_r(&now, &t);
    const int next_year = t.tm_year + 1;
    t = std::tm{};
    t.tm_hour = 12;
    t.tm_mday = 10;
    t.tm_mon = 5;
    t.tm_year = next_year;
    return std::uint64_t(timegm(&t)) * 1000;
}

TEST_F(TickPty, TheFakeClaudeIsContinuedAMinuteAfterEachFormOfReset) {
    const std::uint64_t noon = next_june_noon(), hour = 3'600'000, minute = 60'000;
    // "on Thu 11 Jun at 09:00" for a reset on another day than noon's.
    auto on = [](std::uint64_t ms) {
        std::time_t t = std::time_t(ms / 1000);
        char text[32];
        std::strftime(text, sizeof text, "on %a %d %b at %H:%M", std::gmtime(&t));
        return std::string(text);
    };
    struct Case {
        const char* what;
        const char* line;
        std::uint64_t reset;
        std::string when;
    } cases[] = {
        {"a time of day still ahead", "You've hit your limit \u00b7 resets 5pm", noon + 5 * hour, "at 17:00"},
        {"a time of day already past: tomorrow", "You've hit your limit \u00b7 resets 9am", noon + 21 * hour,
         on(noon + 21 * hour)},
        {"relative, from the first sighting",
         "\u25a0 You've hit your usage limit. Upgrade to Pro or try again in 2 days 3 hours 5 minutes.",
         noon + 51 * hour + 5 * minute, on(noon + 51 * hour + 5 * minute)},
        {"a written-out date", "Claude usage limit reached \u00b7 resets Jun 12, 9:30am",
         noon + 45 * hour + 30 * minute, on(noon + 45 * hour + 30 * minute)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notes.clear();
        setenv("FAKE_AGENT_SCREEN", "limit", 1);
        setenv("FAKE_AGENT_LIMIT_TEXT", c.line, 1);
        testing_support::add_fake_claude_project(*q, home.root() / std::to_string(&c - cases));
        q->ensure_started(q->projects.size() - 1, 0);
        unsetenv("FAKE_AGENT_SCREEN");
        unsetenv("FAKE_AGENT_LIMIT_TEXT");
        app::Tab& tab = q->projects.back().tabs[0];
        ASSERT_TRUE(eventually([&] { return tab.terminal->screen_text().find("\n>") != std::string::npos; }))
            << tab.terminal->screen_text();
        std::vector<std::pair<std::uint64_t, std::string>> typed;  // when, what
        tab.terminal->set_input_observer([&](std::string_view bytes) { typed.emplace_back(app.clock.ms, bytes); });

        // Checked on every 45th frame: first sighting, later checks, the last one too early, then on time.
        std::uint64_t frame = 45;
        auto check_at = [&](std::uint64_t ms) {
            app.clock.ms = ms;
            q->set_frame(frame += 45);
            q->tick();
        };
        check_at(noon);
        EXPECT_TRUE(tab.limit_waiting);
        EXPECT_EQ(tab.limit_reset_ms, c.reset);
        const std::string name = tab.display_title();
        EXPECT_EQ(notes, std::vector<std::string>{name + " hit its usage limit. It will continue " + c.when + "."});
        for (std::uint64_t at : {noon + 1000, noon + minute + 1000, c.reset, c.reset + minute - 1}) check_at(at);
        EXPECT_TRUE(typed.empty());
        EXPECT_EQ(notes.size(), 1u);
        check_at(c.reset + minute);
        using Typed = std::vector<std::pair<std::uint64_t, std::string>>;
        EXPECT_EQ(typed, (Typed{{c.reset + minute, "continue"}}));
        EXPECT_EQ(notes.size(), 1u);
        // Enter once the text shows in the agent's input line and has settled; it continues once it
        // took it.
        ASSERT_TRUE(eventually([&] { return tab.terminal->screen_text().find("> continue") != std::string::npos; }))
            << tab.terminal->screen_text();
        const std::uint64_t shown = c.reset + minute + 45'000;
        ASSERT_TRUE(testing_support::frames_until(*q, app.clock, frame, shown,
                                                  [&] { return !app::typed_continue_pending(tab); }));
        ASSERT_EQ(typed.size(), 2u);
        EXPECT_EQ(typed[1].second, "\r");
        EXPECT_GE(typed[1].first, shown);
        EXPECT_EQ(notes.back(), name + " is continuing after its usage limit.");
        EXPECT_FALSE(tab.limit_waiting);
        // The agent got it as one line of input.
        EXPECT_TRUE(eventually([&] { return tab.terminal->screen_text().find("Fake reply: continue") != std::string::npos; }))
            << tab.terminal->screen_text();

        // The message is still on screen: nothing more, a day later either.
        check_at(c.reset + minute + 90'000);
        check_at(c.reset + 25 * hour);
        EXPECT_EQ(typed.size(), 2u);
        EXPECT_EQ(notes.size(), 2u);
        q->projects.pop_back();
    }
}

TEST_F(TickPty, UsageLimitCases) {
    struct Case {
        const char* what;
        const char* line;
        bool auto_resume;
        std::vector<std::string> notes;
        bool continued;
    } cases[] = {
        {"a reset long past: noticed and continue typed at once",
         "You've hit your limit \xc2\xb7 resets Jan 5th, 2020 9:30am",
         true,
         {"a hit its usage limit. It will continue on Sun 5 Jan 2020 at 09:30."},
         true},
        {"no readable time: an hour from now",
         "Usage limit reached \xc2\xb7 resets soon",
         true,
         {"a hit its usage limit. It will continue at 13:00."},
         false},
        {"continuing switched off: nothing read", "Usage limit reached, try again in 1s", false, {}, false},
    };
    for (const auto& c : cases) {
        notes.clear();
        q->projects[0].tabs.clear();
        q->settings.auto_resume = c.auto_resume;
        app::Tab& tab = agent(1, "a", std::string("\\033[27;1H") + c.line + "\\n> ", "imit");
        // The prompt may come in a later read than the message.
        ASSERT_TRUE(eventually([&] { return limits::input_line(tab.terminal->screen_text()).has_value(); }))
            << tab.terminal->screen_text();
        app.clock.ms = next_june_noon();
        q->set_frame(45);
        q->tick();
        EXPECT_EQ(notes, c.notes) << c.what;
        EXPECT_EQ(tab.continue_typed_ms != 0, c.continued) << c.what;
    }
}

TEST_F(TickPty, TheFakeClaudeAskingShowsYourMove) {
    setenv("FAKE_AGENT_SCREEN", "question", 1);
    testing_support::add_fake_claude_project(*q, home.root());
    q->ensure_started(1, 0);
    unsetenv("FAKE_AGENT_SCREEN");
    app::Tab& tab = q->projects[1].tabs[0];
    ASSERT_TRUE(eventually([&] { return tab.terminal->screen_text().find("1. Yes") != std::string::npos; }))
        << tab.terminal->screen_text();
    app.clock.ms = term::now_ms() + 2000;
    q->set_frame(15);
    q->tick();
    EXPECT_EQ(tab.status(app.clock.ms), app::TabStatus::YourMove);
}

TEST_F(TickPty, TheRealToolsScreensGiveTheirStatus) {
    using app::TabStatus;
    struct Case {
        const char* screen;  // in tests/fixtures/screens
        TabStatus want;
    } cases[] = {
        {"claude_trust_folder", TabStatus::YourMove},
        {"claude_default_mode_question", TabStatus::YourMove},
        {"claude_permission_bash", TabStatus::YourMove},
        {"claude_idle_welcome", TabStatus::Ready},
        {"claude_idle_after_turn", TabStatus::Ready},
        {"claude_working", TabStatus::Ready},  // quiet for the moment: only its question would count
        {"codex_sign_in", TabStatus::YourMove},
        {"codex_sign_in_other_way", TabStatus::YourMove},
        {"codex_api_key_entry", TabStatus::YourMove},
        {"codex_trust_folder", TabStatus::YourMove},
        {"codex_idle_welcome", TabStatus::Ready},
        {"codex_working_reconnecting", TabStatus::Ready},
    };
    std::uint64_t id = 0;
    for (const auto& c : cases) {
        auto path = std::filesystem::path(QUILLMESH_FIXTURES) / "screens" / (std::string(c.screen) + ".txt");
        std::string text = testing_support::read_file(path.string());
        ASSERT_FALSE(text.empty()) << path;
        // The last line the tool drew tells that the whole screen is there.
        std::string last = text.substr(0, text.find_last_not_of(" \n") + 1);
        last = last.substr(last.rfind('\n') + 1);
        last = last.substr(last.find_first_not_of(' '));
        app::Tab t;
        t.id = ++id;
        // Without the last line feed, so that a full screen does not scroll.
        t.terminal = term::Terminal::spawn("printf %s \"$(cat " + app::shell_quote(path.string()) + ")\"; sleep 1000",
                                           home.root().string(), {});
        q->projects[0].tabs.push_back(std::move(t));
        app::Tab& tab = q->projects[0].tabs.back();
        ASSERT_TRUE(eventually([&] { return tab.terminal->screen_text().find(last) != std::string::npos; })) << c.screen;
    }
    app.clock.ms = term::now_ms() + 2000;
    q->set_frame(15);
    q->tick();
    for (const auto& c : cases)
        EXPECT_EQ(q->projects[0].tabs[&c - cases].status(app.clock.ms), c.want) << c.screen;
}

TEST_F(TickPty, AResizeRedrawIsNoWork) {
    testing_support::add_fake_claude_project(*q, home.root());
    q->ensure_started(1, 0);
    app::Tab& tab = q->projects[1].tabs[0];
    ASSERT_TRUE(eventually([&] { return tab.terminal->screen_text().find("\n>") != std::string::npos; }));
    // It finished long ago; the user drags a splitter and the agent redraws.
    tab.terminal->set_last_output_ms(term::now_ms() - 60'000);
    tab.terminal->resize(40, 120, 960, 640);
    ASSERT_TRUE(eventually([&] { return tab.terminal->title() == "redrawn at 40 120"; })) << tab.terminal->screen_text();
    app.clock.ms = term::now_ms();
    for (int i = 0; i < 2; ++i) {
        q->set_frame(1 + i);
        q->tick();
        EXPECT_NE(tab.status(app.clock.ms), app::TabStatus::Working);
        app.clock.advance(10s);
    }
    EXPECT_TRUE(sounds.empty());
    EXPECT_TRUE(notes.empty());
    EXPECT_FALSE(tab.unseen_finish);

    // Nor for an agent at work: its work is still dated by its last real output.
    std::uint64_t busy = term::now_ms() - 200;
    tab.terminal->set_last_output_ms(busy);
    tab.terminal->resize(30, 100, 800, 480);
    ASSERT_TRUE(eventually([&] { return tab.terminal->title() == "redrawn at 30 100"; })) << tab.terminal->screen_text();
    EXPECT_EQ(tab.terminal->last_output_ms(), busy);
}

TEST_F(TickPty, ARunningProcessWakesTheHousekeepingWithoutAFrame) {
    app::Tab t;
    t.id = 1;
    t.title = "sh";
    t.terminal = term::Terminal::spawn("sleep 1000", home.root().string(), {});
    q->projects[0].tabs.push_back(std::move(t));
    gui::Repaint& repaint = *app.cc.repaint;
    repaint.frame_started();
    q->tick();
    EXPECT_LE(repaint.next_wake(), gui::Repaint::Clock::now() + 500ms);
    EXPECT_EQ(repaint.next_frame(), gui::Repaint::Clock::time_point::max());
}

TEST_F(TickPty, TheRealToolsQuestionsAreYourMoveWhileTheyStillDraw) {
    // Played eight times faster: the blinking mark and the last drawing are fresh output when the
    // status is read.
    const char* recordings[] = {"claude_permission_blink", "claude_choice_question", "claude_api_key_question"};
    std::uint64_t id = 0;
    for (const char* recording : recordings) replay(++id, recording, 8);
    app.clock.ms = term::now_ms();
    q->set_frame(1);
    q->tick();
    for (const auto& tab : q->projects[0].tabs) {
        EXPECT_EQ(tab.status(app.clock.ms), app::TabStatus::YourMove) << tab.title << "\n" << tab.terminal->screen_text();
        EXPECT_TRUE(tab.asking) << tab.title;
    }
    EXPECT_EQ(sounds, std::vector<std::string>{"Knock knock"});
}

TEST_F(TickPty, AFinishedTurnResizedForFifteenSecondsFinishesAfterItsLastRealOutput) {
    // The recorded answer's last line comes at 19.27 s, between the resizes at 19 s and 19.5 s;
    // the resizing goes on until 23 s.
    const std::uint64_t last_line_ms = 19'274;
    std::uint64_t before_last_line = 0, after_last_line = 0;
    app::Tab& tab = replay(1, "claude_turn_resized", 10, [&](std::uint64_t ms) {
        if (ms < last_line_ms) before_last_line = term::now_ms();  // the line is played after this resize
        if (ms >= last_line_ms + 500 && !after_last_line) after_last_line = term::now_ms();
    });
    ASSERT_TRUE(after_last_line);
    // The redraws after the answer's end were no work: the last work is that line.
    std::uint64_t last = tab.terminal->last_output_ms();
    EXPECT_GE(last, before_last_line);
    EXPECT_LT(last, after_last_line);

    // It finishes 1.8 s after that line, with its chime.
    tab.was_working = true;
    tab.work_started_ms = last - 15'000;
    app.clock.ms = last + 1799;
    q->set_frame(1);
    q->tick();
    EXPECT_EQ(tab.status(app.clock.ms), app::TabStatus::Working);
    EXPECT_TRUE(sounds.empty());
    app.clock.ms = last + 1800;
    q->set_frame(2);
    q->tick();
    EXPECT_EQ(tab.status(app.clock.ms), app::TabStatus::Ready);
    EXPECT_EQ(sounds.size(), 1u);
}

// The real claude answering two messages, as recorded: under its spinner while it answers the
// second it shows the tip "Tip: enter to queue messages while Claude works", which names a key and
// asks nothing. Played at its own pace, with the messages typed when they were, out of sight.
TEST_F(TickPty, ClaudesTipWhileItAnswersLeavesItAtWorkUntilItIsReady) {
    q->projects.push_back(app::Project::for_folder((home.root() / "other").string()));
    q->active = 1;  // another project shown
    const std::string recording = "claude_tip";
    app::Tab t;
    t.id = 1;
    t.kind = app::TabKind::Claude;
    t.title = "Claude 1";
    t.custom_title = true;
    t.terminal = testing_support::spawn_replay(recording, home.root().string(), 1, "claude");
    q->projects[0].tabs.push_back(std::move(t));
    app::Tab& tab = q->projects[0].tabs.back();
    testing_support::follow_sizes(*tab.terminal, recording);
    const std::uint64_t start = term::now_ms();
    std::vector<testing_support::Recorded> keys;
    for (auto& r : testing_support::read_recording(recording))
        if (r.kind == testing_support::Recorded::Kind::Input) keys.push_back(std::move(r));
    ASSERT_EQ(keys.size(), 4u);

    std::uint64_t frame = 0;
    bool asked = false, tip_shown = false;
    const auto ready = [&] { return std::count(notes.begin(), notes.end(), "Claude 1 is ready") == 2; };
    ASSERT_TRUE(eventually(
        [&] {
            const std::uint64_t now = term::now_ms();
            while (!keys.empty() && now >= start + keys.front().ms) {
                tab.terminal->write(keys.front().bytes);
                tab.last_input_ms = now;
                keys.erase(keys.begin());
            }
            app.clock.ms = now;
            q->set_frame(++frame);
            q->tick();
            asked = asked || tab.asking || tab.status(app.clock.ms) == app::TabStatus::YourMove;
            tip_shown = tip_shown || tab.terminal->screen_text().find("Tip: enter to queue") != std::string::npos;
            std::this_thread::sleep_for(20ms);
            return ready() || asked;
        },
        60s))
        << tab.terminal->screen_text();
    EXPECT_TRUE(tip_shown);
    EXPECT_FALSE(asked) << tab.terminal->screen_text();
    EXPECT_EQ(notes, (std::vector<std::string>{"Claude 1 is ready", "Claude 1 is ready"}));
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Knock knock"), 0);
}

// A quit and a start again, with the resumed conversation showing the same limit message: what
// the limit came to before the quit holds after it.
TEST_F(TickPty, ALimitKeepsWhatItCameToOverARestart) {
    const std::uint64_t noon = next_june_noon(), hour = 3'600'000, minute = 60'000;
    const std::uint64_t reset = noon + 5 * hour;  // "resets 5pm"
    struct Case {
        const char* what;
        bool continued_before_quit;
        std::uint64_t start_again;
        std::optional<std::uint64_t> continue_at;  // "continue" typed after the start
    } cases[] = {
        {"continued before the quit: nothing again", true, reset + 2 * hour, std::nullopt},
        {"waiting at the quit, its reset passed meanwhile: continued at once", false, reset + 2 * hour,
         reset + 2 * hour},
        {"waiting at the quit, its reset still ahead: continued a minute after it", false, noon + 2 * hour,
         reset + minute},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint64_t frame = 45;
        std::vector<std::uint64_t> typed_at;
        // The agent started (again), showing the limit, with what is typed into it watched.
        const auto start = [&]() -> app::Tab& {
            setenv("FAKE_AGENT_SCREEN", "limit", 1);
            setenv("FAKE_AGENT_LIMIT_TEXT", "You've hit your limit \u00b7 resets 5pm", 1);
            q->ensure_started(q->projects.size() - 1, 0);
            unsetenv("FAKE_AGENT_SCREEN");
            unsetenv("FAKE_AGENT_LIMIT_TEXT");
            app::Tab& tab = q->projects.back().tabs[0];
            EXPECT_TRUE(eventually([&] { return tab.terminal->screen_text().find("\n>") != std::string::npos; }))
                << tab.terminal->screen_text();
            tab.terminal->set_input_observer([&](std::string_view bytes) {
                if (bytes == "continue") typed_at.push_back(app.clock.ms);
            });
            return tab;
        };
        const auto check_at = [&](std::uint64_t ms) {
            app.clock.ms = ms;
            q->set_frame(frame += 45);
            q->tick();
        };
        // Typed "continue" shows in the input line, then Enter follows, and the agent takes it.
        const auto enter_follows = [&](app::Tab& tab) {
            ASSERT_TRUE(eventually([&] { return tab.terminal->screen_text().find("> continue") != std::string::npos; }))
                << tab.terminal->screen_text();
            ASSERT_TRUE(testing_support::frames_until(*q, app.clock, frame, app.clock.ms + 1000,
                                                      [&] { return !app::typed_continue_pending(tab); }));
            EXPECT_FALSE(tab.limit_waiting);
        };

        q->projects.resize(1);
        testing_support::add_fake_claude_project(*q, home.root() / std::to_string(&c - cases));
        app::Tab& before = start();
        const std::string name = before.display_title();
        notes.clear();
        check_at(noon);
        EXPECT_EQ(notes, std::vector<std::string>{name + " hit its usage limit. It will continue at 17:00."});
        if (c.continued_before_quit) {
            check_at(reset + minute);
            enter_follows(before);
            EXPECT_EQ(notes.back(), name + " is continuing after its usage limit.");
        } else {
            check_at(noon + hour);
        }

        // Quit, and start again later with the conversation resumed.
        q->wait_for_saves();
        q.reset();
        app.clock.ms = c.start_again;
        app::Services s = app.services();
        s.notify = [this](const std::string&, const std::string& body, std::uint64_t) { notes.push_back(body); };
        q = app.start_with(s);
        notes.clear();
        typed_at.clear();
        app::Tab& after = start();
        std::vector<std::uint64_t> checks{reset - minute, reset + minute, reset + 3 * hour, reset + 25 * hour};
        std::erase_if(checks, [&](std::uint64_t at) { return at < c.start_again; });
        checks.insert(checks.begin(), c.start_again);
        for (std::uint64_t at : checks) {
            check_at(at);
            if (after.continue_typed_ms) enter_follows(after);
        }
        EXPECT_EQ(typed_at, c.continue_at ? std::vector<std::uint64_t>{*c.continue_at} : std::vector<std::uint64_t>{});
        EXPECT_EQ(notes, c.continue_at ? std::vector<std::string>{name + " is continuing after its usage limit."}
                                       : std::vector<std::string>{});
    }
}

namespace {

// The fake claude of a new project in `root`, started with `line` as the limit its screen shows
// (none: no limit), with every "continue" typed into it noted at the test's clock.
app::Tab& start_fake(app::Quillmesh& q, const std::optional<std::string>& line, std::vector<std::uint64_t>& typed_at,
                     const testing_support::ManualClock& clock) {
    if (line) {
        setenv("FAKE_AGENT_SCREEN", "limit", 1);
        setenv("FAKE_AGENT_LIMIT_TEXT", line->c_str(), 1);
    }
    q.ensure_started(q.projects.size() - 1, 0);
    unsetenv("FAKE_AGENT_SCREEN");
    unsetenv("FAKE_AGENT_LIMIT_TEXT");
    app::Tab& tab = q.projects.back().tabs[0];
    EXPECT_TRUE(eventually([&] { return limits::input_line(tab.terminal->screen_text()).has_value(); }))
        << tab.terminal->screen_text();
    tab.terminal->set_input_observer([&typed_at, &clock](std::string_view bytes) {
        if (bytes == "continue") typed_at.push_back(clock.ms);
    });
    return tab;
}

}  // namespace

// Yesterday's limit, dealt with, shown again by the resumed conversation; then the agent works and
// hits a new one that reads the same.
TEST_F(TickPty, ALimitAfterWorkPastTheKeptOneIsNewWhateverItsTimeReads) {
    const std::uint64_t day1 = next_june_noon(), hour = 3'600'000, minute = 60'000;
    const std::uint64_t day2 = day1 + 24 * hour;
    const std::uint64_t work = day2 + 10 * minute, looked = work + 20'000;
    struct Case {
        const char* what;
        const char* line;
        std::uint64_t kept;  // the reset dealt with yesterday
        std::uint64_t reset;  // the new one
        const char* when;
    } cases[] = {
        {"the same time of day", "You've hit your limit \u00b7 resets 5pm", day1 + 5 * hour, day2 + 5 * hour,
         "at 17:00"},
        {"no time: an hour from when it is seen", "Usage limit reached. Try again later.", day1 + hour, looked + hour,
         "at 13:10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint64_t frame = 45;
        const auto check_at = [&](std::uint64_t ms) {
            app.clock.ms = ms;
            q->set_frame(frame = (frame / 45 + 1) * 45);
            q->tick();
        };
        std::vector<std::uint64_t> typed_at;
        q->projects.resize(1);
        testing_support::add_fake_claude_project(*q, home.root() / std::to_string(&c - cases));
        // Its conversation, with the limit of yesterday as the last run left it.
        start_fake(*q, std::nullopt, typed_at, app.clock).stop();
        {
            app::Tab& tab = q->projects.back().tabs[0];
            tab.limit_reset_ms = tab.continued_reset_ms = c.kept;
            tab.limit_shown = utf8_text::to_lower(c.line);
        }
        app::Tab& tab = start_fake(*q, c.line, typed_at, app.clock);
        ASSERT_NE(tab.terminal->screen_text().find(c.line), std::string::npos);
        const std::string name = tab.display_title();
        notes.clear();
        check_at(day2);
        check_at(day2 + 2 * minute);
        EXPECT_TRUE(notes.empty()) << notes[0];
        EXPECT_FALSE(tab.limit_waiting);

        // The user sends a task; the agent works for 8 s, then it hits a limit again.
        app.clock.ms = work;
        tab.terminal->write("/work 20\r");
        tab.last_input_ms = work;
        ASSERT_TRUE(eventually([&] { return tab.terminal->screen_text().find("working 20") != std::string::npos; }))
            << tab.terminal->screen_text();
        for (std::uint64_t t = work; t <= work + 8'000; t += 100) {
            tab.terminal->set_last_output_ms(t);
            app.clock.ms = t;
            q->set_frame(++frame);
            q->tick();
        }
        tab.terminal->write("/limit\r");
        // The limit, and the prompt drawn after it.
        ASSERT_TRUE(eventually([&] {
            const std::string screen = tab.terminal->screen_text();
            return screen.find(std::string(c.line) + "\n>", screen.find("working 20")) != std::string::npos;
        })) << tab.terminal->screen_text();
        check_at(looked);
        EXPECT_EQ(notes, std::vector<std::string>{name + " hit its usage limit. It will continue " + c.when + "."});
        EXPECT_EQ(tab.limit_reset_ms, c.reset);
        check_at(c.reset + minute - 1);
        EXPECT_TRUE(typed_at.empty());
        check_at(c.reset + minute);
        EXPECT_EQ(typed_at, std::vector<std::uint64_t>{c.reset + minute});
        ASSERT_TRUE(eventually([&] { return tab.terminal->screen_text().find("> continue") != std::string::npos; }))
            << tab.terminal->screen_text();
        ASSERT_TRUE(testing_support::frames_until(*q, app.clock, frame, c.reset + 2 * minute,
                                                  [&] { return !app::typed_continue_pending(tab); }));
        EXPECT_EQ(notes.back(), name + " is continuing after its usage limit.");
        check_at(c.reset + 3 * hour);
        EXPECT_EQ(typed_at.size(), 1u);
        EXPECT_EQ(notes.size(), 2u);
    }
}

// A tab that starts a new conversation keeps no limit of its old one: "continue" would reach the
// new one at once.
TEST_F(TickPty, ANewConversationForgetsTheLimitOfTheOld) {
    const std::uint64_t noon = next_june_noon(), hour = 3'600'000;
    q->settings.codex_cmd = testing_support::fake_agent("codex").string();
    struct Case {
        const char* what;
        app::TabKind kind;
        const char* claude_args;
        bool own_transcript;                 // started once before: its conversation exists
        std::optional<std::string> session;  // else the one it was given
        bool continued;
    } cases[] = {
        {"a Codex tab never bound to a session", app::TabKind::Codex, "", false, std::nullopt, false},
        {"a Claude tab whose conversation was never written: started with --session-id", app::TabKind::Claude, "",
         false, "0b7f0a4e-8f9e-4c55-9d42-3f5f1f0c2a11", false},
        {"a Claude tab whose own arguments pick the session", app::TabKind::Claude, "--continue", false, std::nullopt,
         false},
        {"a Claude tab resuming its own conversation", app::TabKind::Claude, "", true, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint64_t> typed_at;
        q->projects.resize(1);
        q->settings.claude_args = c.claude_args;
        testing_support::add_fake_claude_project(*q, home.root() / std::to_string(&c - cases));
        q->projects.back().tabs[0].kind = c.kind;
        if (c.own_transcript) start_fake(*q, std::nullopt, typed_at, app.clock).stop();
        app::Tab& kept = q->projects.back().tabs[0];
        if (c.session) kept.session_id = c.session;
        // Its limit was waiting, the reset passed meanwhile.
        kept.limit_waiting = true;
        kept.limit_reset_ms = noon - 2 * hour;
        kept.limit_shown = "you've hit your limit \u00b7 resets 10am";
        // Its own conversation shows the limit again; a new one shows none.
        const auto shows = c.continued ? std::optional<std::string>("You've hit your limit \u00b7 resets 10am")
                                       : std::nullopt;
        app::Tab& tab = start_fake(*q, shows, typed_at, app.clock);
        app.clock.ms = noon;
        q->set_frame(45);
        q->tick();
        EXPECT_EQ(typed_at.size(), c.continued ? 1u : 0u);
        EXPECT_EQ(tab.limit_waiting, c.continued);
    }
}

// The agent ended and its tab's login shell shows its prompt: nothing is typed into the shell.
TEST_F(TickPty, NoContinueGoesToTheShellAnEndedAgentLeft) {
    const std::uint64_t noon = next_june_noon(), hour = 3'600'000, minute = 60'000;
    const char* shell = getenv("SHELL");
    const std::optional<std::string> old_shell = shell ? std::optional<std::string>(shell) : std::nullopt;
    setenv("SHELL", "/bin/bash", 1);
    q->settings.keep_awake = false;  // its process is not started; what it would follow is still worked out
    testing_support::write_file(home.home() / ".bash_profile", "PS1='> '\n");
    testing_support::add_fake_claude_project(*q, home.root());
    std::vector<std::uint64_t> typed_at;
    app::Tab& tab = start_fake(*q, "You've hit your limit \u00b7 resets 5pm", typed_at, app.clock);
    std::uint64_t frame = 45;
    const auto check_at = [&](std::uint64_t ms) {
        app.clock.ms = ms;
        q->set_frame(frame += 45);
        q->tick();
    };
    check_at(noon);
    ASSERT_TRUE(tab.limit_waiting);

    tab.terminal->write("/exit\r");
    ASSERT_TRUE(eventually([&] { return tab.terminal->command_ended(); }));
    ASSERT_TRUE(eventually([&] {
        const std::string screen = tab.terminal->screen_text();
        return screen.find("/exit") != std::string::npos && limits::input_line(screen) == "";
    })) << tab.terminal->screen_text();
    check_at(noon + 5 * hour + minute);
    check_at(noon + 6 * hour);
    EXPECT_TRUE(typed_at.empty());
    // Nor does it hold the computer awake.
    q->keep_awake_until_ms = 0;
    q->set_frame(30);
    q->tick();
    EXPECT_EQ(q->keep_awake_until_ms, 0u);
    if (old_shell)
        setenv("SHELL", old_shell->c_str(), 1);
    else
        unsetenv("SHELL");
}

// Keep-awake follows agents that run; limit keys on a Shell tab (an older or hand-edited file)
// mean nothing.
TEST_F(TickPty, KeepAwakeFollowsRunningAgentsOnly) {
    const std::uint64_t hour = 3'600'000;
    struct Case {
        const char* what;
        app::TabKind kind;
        bool started;
        bool held;
    } cases[] = {
        {"a running agent waiting for its limit", app::TabKind::Claude, true, true},
        {"an agent tab not started, its limit kept", app::TabKind::Claude, false, false},
        {"a Shell tab read with limit keys", app::TabKind::Shell, true, false},
    };
    q->settings.keep_awake = false;  // its process is not started; what it would follow is still worked out
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        q->projects[0].tabs.clear();
        app::TabSave saved;
        saved.id = 1;
        saved.title = "a";
        saved.kind = c.kind;
        saved.limit_waiting = true;
        saved.limit_reset_ms = term::now_ms() + hour;
        q->projects[0].tabs.push_back(app::Tab::from_save(saved));
        app::Tab& tab = q->projects[0].tabs.back();
        if (c.started) {
            tab.terminal = term::Terminal::spawn("sleep 1000", home.root().string(), {});
            ASSERT_TRUE(eventually([&] { return tab.terminal->command_in_foreground(); }));
        }
        app.clock.ms = term::now_ms() + 5'000;  // quiet
        q->keep_awake_until_ms = 0;
        q->set_frame(30);
        q->tick();
        EXPECT_EQ(q->keep_awake_until_ms != 0, c.held);
        EXPECT_EQ(tab.limit_waiting, c.kind != app::TabKind::Shell);
    }
}
