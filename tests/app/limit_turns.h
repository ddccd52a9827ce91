#pragma once
// The usage-limit tests with the fake agents on real terminals in real time: a project per case,
// the housekeeping's frames on the terminals' clock, the user's keys, and what the program typed.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <thread>

#include "app/usage_limit_watch.h"
#include "limits/limits.h"
#include "support/eventually.h"
#include "support/knobs.h"
#include "support/shift_enter.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/clock.h"
#include "term/terminal.h"
#include "utf8_text/utf8_text.h"

namespace limit_turns {

using namespace std::chrono_literals;
using testing_support::eventually;


constexpr std::uint64_t kSecond = 1'000, kMinute = 60'000, kHour = 60 * kMinute;

// The minute `ms` falls in, as the agents write a reset: "9:03am" (UTC).
inline std::string clock_words(std::uint64_t ms, const char* format = "%I:%M%P") {
    std::time_t t = std::time_t(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char out[16];
    std::strftime(out, sizeof out, format, &tm);
    return out[0] == '0' ? out + 1 : out;
}

inline std::uint64_t minute_of(std::uint64_t ms) { return ms / kMinute * kMinute; }

using testing_support::Knobs;

struct UsageLimitTurns : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;
    std::vector<std::string> notes;
    std::vector<std::string> typed;  // what the program typed into the agent
    std::unique_ptr<app::Quillmesh> q;
    std::uint64_t frame = 0;

    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        q = app.start_with(app.noting(notes));
        q->settings.claude_cmd = testing_support::fake_agent("claude").string();
        q->settings.codex_cmd = testing_support::fake_agent("codex").string();
    }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }

    // A project of its own with one agent tab of `kind`.
    app::Tab& project(const std::string& name, app::TabKind kind) {
        auto folder = home.root() / name;
        std::filesystem::create_directories(folder);
        q->add_project(folder.string());
        app::Tab& tab = q->projects.back().tabs[0];
        tab.kind = kind;
        tab.title = "agent";
        tab.custom_title = true;
        return tab;
    }
    // Starts the project's tab (its own conversation when it has one) and waits for its prompt.
    app::Tab& start(const std::string& prompt_shows) {
        q->ensure_started(q->projects.size() - 1, 0);
        app::Tab& tab = q->projects.back().tabs[0];
        EXPECT_TRUE(eventually([&] { return tab.terminal->screen_text().find(prompt_shows) != std::string::npos; },
                               20s))
            << tab.terminal->screen_text();
        tab.terminal->set_input_observer([this](std::string_view bytes) { typed.emplace_back(bytes); });
        return tab;
    }
    // A Claude conversation of the tab's own, written by a first run of the fake.
    void own_conversation() {
        start("\n>").stop();
        typed.clear();
    }
    // What the user types, noted on the tab as the keyboard notes it; `user` presses Enter after it.
    void keys(app::Tab& tab, std::string_view bytes) {
        auto observer = [](std::string_view) {};
        tab.terminal->set_input_observer(observer);
        tab.terminal->write(bytes);
        tab.terminal->set_input_observer([this](std::string_view bytes) { typed.emplace_back(bytes); });
        tab.last_input_ms = term::now_ms();
    }
    void user(app::Tab& tab, std::string_view bytes) {
        keys(tab, bytes);
        keys(tab, "\r");
    }
    // The housekeeping's frames on the clock the terminals stamp their output with, every 100 ms
    // until `done` holds or `ms` has passed. None is a 45th frame: the watch looks at what it is
    // shown, and when a step of a limit falls due.
    bool run(std::uint64_t ms, const std::function<bool()>& done = [] { return false; }) {
        const std::uint64_t end = term::now_ms() + ms;
        while (term::now_ms() < end) {
            tick_at(term::now_ms());
            if (done()) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    void tick_at(std::uint64_t ms, bool limits_look = false) {
        app.clock.ms = ms;
        frame = limits_look ? (frame / 45 + 1) * 45 : frame + 1 + ((frame + 1) % 45 == 0);
        q->set_frame(frame);
        q->tick();
    }
    // One usage-limit look, as every 45th frame makes it.
    void look_at(std::uint64_t ms) { tick_at(ms, true); }
    // Frames until typed "continue" has its Enter.
    void enter_follows(app::Tab& tab) {
        EXPECT_TRUE(run(60 * kSecond, [&] { return !app::typed_continue_pending(tab); }));
    }
    // What the user does that the fake agent waits for: "editor" opens its editor (Ctrl+G),
    // "answer" ends its thinking.
    void cue(const std::string& what) {
        std::filesystem::create_directories(home.home() / ".fake-agents");
        std::ofstream(home.home() / ".fake-agents" / ("claude." + what)).flush();
    }
    // Types a draft of several lines, each sent on with Shift+Enter, the last left unsent.
    void draft(app::Tab& tab, const std::vector<std::string>& lines, const std::function<void()>& each = [] {}) {
        for (size_t i = 0; i < lines.size(); ++i) {
            keys(tab, lines[i]);
            if (i + 1 == lines.size()) break;
            keys(tab, "\x1b\r");
            ASSERT_TRUE(eventually([&] { return testing_support::drawn_above_the_cursor(*tab.terminal, lines[i]); }, 60s)) << tab.terminal->screen_text();
            each();
        }
        ASSERT_TRUE(eventually([&] {
            return tab.terminal->screen_text().find(lines.back()) != std::string::npos;
        }, 60s)) << tab.terminal->screen_text();
    }
};

}  // namespace limit_turns
