// The housekeeping reading real terminals: agents that ask, and a usage limit continued.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "app/shell_quote.h"
#include "support/eventually.h"
#include "support/fake_agents.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/clock.h"
#include "term/terminal.h"

using namespace std::chrono_literals;
using testing_support::eventually;

namespace {

struct TickPty : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;
    std::vector<std::string> notes, sounds;
    std::unique_ptr<app::Quillmesh> q;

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
        // The terminals stamp their output with the real clock.
        app.clock.ms = term::now_ms();
        return added;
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

TEST_F(TickPty, UsageLimitIsNoticedOnceAndContinuedAMinuteAfterTheReset) {
    // Agents print it near the bottom, where the reader looks.
    app::Tab& tab = agent(1, "a", "\\033[28;1HUsage limit reached, try again in 10m\\n", "try again");
    app.clock.advance(2s);
    q->set_frame(45);
    q->tick();
    ASSERT_TRUE(tab.limit_waiting);
    std::time_t reset = std::time_t((app.clock.ms + 600'000) / 1000);
    char hhmm[8];
    std::strftime(hhmm, sizeof hhmm, "%H:%M", std::gmtime(&reset));
    EXPECT_EQ(notes, std::vector<std::string>{std::string("a hit its usage limit. It will continue at ") + hhmm + "."});

    // Once the screen's reset time lies more than a minute past: "continue" and Enter.
    q->projects[0].tabs[0].limit_reset_ms = app.clock.ms;  // the same reset the screen now gives
    app.clock.advance(61s);
    tab.terminal->lock_screen()->feed("\x1b[2J\x1b[28;1HUsage limit reached, try again in 1 seconds\r\n");
    q->set_frame(90);
    q->tick();
    EXPECT_TRUE(eventually([&] { return tab.terminal->screen_text().find("continue") != std::string::npos; }))
        << tab.terminal->screen_text();
    EXPECT_FALSE(tab.limit_waiting);
    EXPECT_EQ(notes.back(), "a is continuing after its usage limit.");
}

TEST_F(TickPty, UsageLimitCases) {
    struct Case {
        const char* what;
        const char* line;
        bool auto_resume;
        std::vector<std::string> notes;
        bool continued;
    } cases[] = {
        {"a reset long past: both notes and continue at once",
         "You've hit your limit \xc2\xb7 resets Jan 5th, 2020 9:30am",
         true,
         {"a hit its usage limit. It will continue at 09:30.", "a is continuing after its usage limit."},
         true},
        {"no readable time: an hour from now",
         "Usage limit reached \xc2\xb7 resets soon",
         true,
         {"a hit its usage limit. It will continue at HH:MM."},
         false},
        {"continuing switched off: nothing read", "Usage limit reached, try again in 1s", false, {}, false},
    };
    for (const auto& c : cases) {
        notes.clear();
        q->projects[0].tabs.clear();
        q->settings.auto_resume = c.auto_resume;
        app::Tab& tab = agent(1, "a", std::string("\\033[28;1H") + c.line + "\\n", "imit");
        app.clock.advance(2s);
        q->set_frame(45);
        q->tick();
        std::vector<std::string> want = c.notes;
        for (auto& n : want) {
            if (auto at = n.find("HH:MM"); at != std::string::npos) {
                std::time_t t = std::time_t((app.clock.ms + 3'600'000) / 1000);
                char hhmm[8];
                std::strftime(hhmm, sizeof hhmm, "%H:%M", std::gmtime(&t));
                n.replace(at, 5, hhmm);
            }
        }
        EXPECT_EQ(notes, want) << c.what;
        EXPECT_EQ(tab.continued_reset_ms != 0, c.continued) << c.what;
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
