// A program the agent opened, with the fake agents drawing on real terminals in real time: the
// agent itself, started late by a launcher, is never taken for one; what such a program shows is
// no work of the agent's; and a tab where nothing happens does not look for one.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "app/usage_limit_watch.h"
#include "limits/limits.h"
#include "process/shell_quote.h"
#include "support/eventually.h"
#include "support/fake_agents.h"
#include "support/knobs.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/activity.h"
#include "term/clock.h"
#include "term/holder_watch.h"
#include "term/terminal.h"

using namespace std::chrono_literals;
using testing_support::eventually;

namespace {

constexpr std::uint64_t kSecond = 1'000, kMinute = 60'000, kHour = 60 * kMinute;

// A limit's line resetting two hours from now, as the fake claude writes it (UTC).
std::string limit_line(std::uint64_t reset) {
    std::time_t t = std::time_t(reset / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char out[16];
    std::strftime(out, sizeof out, "%I:%M%P", &tm);
    return std::string("You've hit your limit \u00b7 resets ") + (out[0] == '0' ? out + 1 : out) + " (UTC)";
}

using testing_support::Knobs;

struct HeldProgram : ::testing::Test {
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
        q->settings.claude_cmd = testing_support::fake_agent("claude").string();
        // The project in front, whose tab is the one seen.
        std::filesystem::create_directories(home.root() / "front");
        q->add_project((home.root() / "front").string());
    }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }
    // A project behind the front one, with one Claude tab, started; waits until it shows `shows`.
    app::Tab& start(const std::string& name, const std::string& shows) {
        std::filesystem::create_directories(home.root() / name);
        q->add_project((home.root() / name).string());
        q->active = 0;
        const std::size_t index = q->projects.size() - 1;
        app::Tab& tab = q->projects[index].tabs[0];
        tab.kind = app::TabKind::Claude;
        tab.title = "agent";
        tab.custom_title = true;
        q->ensure_started(index, 0);
        EXPECT_TRUE(eventually([&] { return tab.terminal->screen_text().find(shows) != std::string::npos; }, 30s))
            << tab.terminal->screen_text();
        tab.terminal->set_input_observer([this](std::string_view bytes) { typed.emplace_back(bytes); });
        return tab;
    }
    // What the user types, noted on the tab as the keyboard notes it.
    void user(app::Tab& tab, std::string_view bytes) {
        tab.terminal->set_input_observer([](std::string_view) {});
        tab.terminal->write(bytes);
        tab.terminal->set_input_observer([this](std::string_view bytes) { typed.emplace_back(bytes); });
        tab.last_input_ms = term::now_ms();
    }
    // The housekeeping's frames on the clock the terminals stamp their output with, every 100 ms,
    // until `done` holds or `ms` has passed; `each` after every frame.
    bool run(std::uint64_t ms, const std::function<bool()>& done = [] { return false; },
             const std::function<void()>& each = [] {}) {
        const std::uint64_t end = term::now_ms() + ms;
        while (term::now_ms() < end) {
            app.clock.ms = term::now_ms();
            q->set_frame(++frame);
            q->tick();
            each();
            if (done()) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    // Not at work, its first output drawn.
    static bool idle(const app::Tab& tab) {
        const app::TabStatus s = tab.status(term::now_ms());
        return s != app::TabStatus::Working && s != app::TabStatus::Starting;
    }
    // What the user does that the fake agent waits for: "editor" opens its editor (Ctrl+G).
    void cue(const std::string& what) {
        std::filesystem::create_directories(home.home() / ".fake-agents");
        std::ofstream(home.home() / ".fake-agents" / ("claude." + what)).flush();
    }
    // The process of the editor the fake opened.
    pid_t editor() {
        for (const auto& entry : std::filesystem::directory_iterator(home.home() / ".fake-agents"))
            if (entry.path().extension() == ".editing") {
                std::ifstream in(entry.path());
                pid_t pid = 0;
                if (in >> pid) return pid;
            }
        return 0;
    }
};

}  // namespace

// `claude_cmd` is a launcher that starts the agent as its child four seconds in, as `npx` on its
// first run does, or a script that updates something first. The agent reads the terminal, as the
// real ones do: it is the agent, not a program it opened. Its limit is continued at the reset, and
// the user's Enter is a turn. Told by its name, or, for an agent whose process goes by another,
// by what was there before its output.
TEST_F(HeldProgram, AnAgentALauncherStartsLateIsTheAgent) {
    const std::filesystem::path bin = home.root() / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::create_symlink(testing_support::fake_agent("claude"), bin / "helper");
    struct Case {
        const char* what;
        std::filesystem::path agent;
        std::string name;  // its process's
        std::string says;  // the launcher's, before it waits
    } cases[] = {
        {"named claude, after the launcher said something", testing_support::fake_agent("claude"), "claude",
         "Updating the agent..."},
        {"named otherwise, a quiet launcher", bin / "helper", "helper", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notes.clear();
        typed.clear();
        q->settings.claude_cmd = app::shell_quote(testing_support::fake_agent("launcher").string()) + " " +
                                 app::shell_quote(c.agent.string());
        const std::uint64_t reset = term::now_ms() / kMinute * kMinute + 2 * kHour;
        const std::string line = limit_line(reset);
        Knobs knobs({{"FAKE_AGENT_STDIN", "terminal"},
                     {"FAKE_AGENT_COMM", c.name},
                     {"FAKE_AGENT_SCREEN", "limit"},
                     {"FAKE_AGENT_LIMIT_TEXT", line},
                     {"LAUNCHER_SAYS", c.says},
                     {"LAUNCHER_WAIT", "4"}});
        app::Tab& tab = start(std::string("launched-") + c.name, line.substr(0, 20));
        ASSERT_TRUE(run(60 * kSecond, [&] { return !notes.empty(); })) << tab.terminal->screen_text();
        const std::string hit = "agent hit its usage limit. It will continue " + limits::when(reset, term::now_ms()) + ".";
        EXPECT_EQ(notes, std::vector<std::string>{hit});
        // A while at the waiting limit, long enough for a program to count as holding the terminal.
        run(3 * kSecond);
        EXPECT_FALSE(tab.terminal->program_holds());

        // The reset passes: "continue" goes to the agent, and is said.
        tab.limit_reset_ms = term::now_ms() - 2 * kMinute;
        ASSERT_TRUE(run(60 * kSecond, [&] { return notes.size() == 2; })) << tab.terminal->screen_text();
        EXPECT_EQ(notes, (std::vector<std::string>{hit, "agent is continuing after its usage limit."}));
        EXPECT_EQ(typed, (std::vector<std::string>{"continue", "\r"}));
        EXPECT_FALSE(tab.limit_waiting);

        // Once it has answered, the user's message is a turn.
        ASSERT_TRUE(run(60 * kSecond, [&] { return idle(tab); })) << tab.terminal->screen_text();
        const std::uint64_t turn = tab.terminal->last_turn().serial;
        user(tab, "go on");
        user(tab, "\r");
        EXPECT_GT(tab.terminal->last_turn().serial, turn);
        EXPECT_EQ(tab.terminal->last_turn().typed, "go on");
        ASSERT_TRUE(eventually([&] { return tab.terminal->screen_text().find("Fake reply: go on") != std::string::npos; }))
            << tab.terminal->screen_text();
        tab.stop();
    }
}

// An editor the agent opened (claude's Ctrl+G) redraws a clock every second for ten seconds, in a
// tab the user does not look at, and is then closed. Nothing of it is the agent's work: the tab is
// not working while it is open, and there is no "is ready", no mark, no chime and no finished
// note, whether a limit is kept or not, and whether the user closed it or it ended by itself (the
// agent then draws its screen again by itself).
TEST_F(HeldProgram, AProgramTheAgentOpenedIsNoWorkOfIts) {
    struct Case {
        const char* what;
        bool limit;
        bool by_itself;  // else the user closes it
    } cases[] = {
        {"no limit, closed by the user", false, false},
        {"a limit kept, closed by the user", true, false},
        {"no limit, ended by itself", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notes.clear();
        sounds.clear();
        q->notice.reset();
        const std::uint64_t reset = term::now_ms() / kMinute * kMinute + 2 * kHour;
        const std::string line = limit_line(reset);
        std::vector<std::pair<std::string, std::string>> knobs{{"FAKE_AGENT_LATER", "0 editor main 1 cue"}};
        if (c.limit) knobs.insert(knobs.end(), {{"FAKE_AGENT_SCREEN", "limit"}, {"FAKE_AGENT_LIMIT_TEXT", line}});
        Knobs set(knobs);
        app::Tab& tab = start(std::string("clock") + std::to_string(&c - cases), c.limit ? line.substr(0, 20) : "\n>");
        if (c.limit) {
            ASSERT_TRUE(run(60 * kSecond, [&] { return !notes.empty(); })) << tab.terminal->screen_text();
            notes.clear();
        }
        ASSERT_TRUE(run(60 * kSecond, [&] { return idle(tab); }));

        cue("editor");
        ASSERT_TRUE(run(60 * kSecond, [&] { return tab.terminal->program_holds(); })) << tab.terminal->screen_text();
        bool worked = false;
        const auto watch = [&] { worked = worked || tab.status(term::now_ms()) == app::TabStatus::Working; };
        // Ten of its redraws, however long a busy machine takes for them.
        const std::uint64_t changes = tab.terminal->screen_changes();
        EXPECT_TRUE(run(120 * kSecond, [&] { return tab.terminal->screen_changes() >= changes + 10; }, watch))
            << "the clock was drawn";
        if (c.by_itself) {
            const pid_t pid = editor();
            ASSERT_GT(pid, 0);
            kill(pid, SIGTERM);
        } else {
            user(tab, ":wq");
            user(tab, "\r");
        }
        ASSERT_TRUE(run(60 * kSecond, [&] { return tab.terminal->title() == "editor done"; }, watch))
            << tab.terminal->screen_text();
        ASSERT_TRUE(run(60 * kSecond, [&] { return !tab.terminal->program_holds(); }, watch));
        // Frames until a stretch of work ended by the closing would have ended, and well after.
        const std::uint64_t closed = term::now_ms();
        run(60 * kSecond, [&] { return term::now_ms() > closed + 2 * term::kWorkingWindowMs; }, watch);
        app.clock.ms = term::now_ms() + 10'000;
        q->tick();

        EXPECT_FALSE(worked);
        EXPECT_FALSE(tab.unseen_finish);
        EXPECT_TRUE(notes.empty()) << notes[0];
        EXPECT_TRUE(sounds.empty()) << sounds[0];
        EXPECT_FALSE(q->notice && q->notice->text.find("finished") != std::string::npos) << q->notice->text;
        EXPECT_EQ(tab.limit_waiting, c.limit);
        tab.stop();
    }
}

// An agent tab where nothing happens, its limit kept from before: its terminal is not looked at for
// a program the agent opened, however long it stays so.
TEST_F(HeldProgram, AnIdleAgentTabDoesNotLook) {
    app::Tab& tab = start("idle", "\n>");
    ASSERT_TRUE(run(60 * kSecond, [&] { return idle(tab); }));
    tab.limit_reset_ms = tab.continued_reset_ms = term::now_ms() - kHour;
    const std::uint64_t looks = term::HolderWatch::looks();
    run(3 * kSecond);
    EXPECT_EQ(term::HolderWatch::looks(), looks);

    // A key is looked after.
    user(tab, "x");
    ASSERT_TRUE(run(10 * kSecond, [&] { return term::HolderWatch::looks() > looks; }));
}
