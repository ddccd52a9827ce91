// "continue" typed after a usage limit reset, into a fake codex that reads its input key by key and
// takes an Enter that follows typed text closely as a line break, as the real one does. The
// continue counts only once the agent took it; one it never takes is left to the user.
#include <gtest/gtest.h>

#include <sys/ptrace.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "app/usage_limit_watch.h"
#include "limits/limits.h"
#include "support/eventually.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/clock.h"
#include "term/terminal.h"
#include "utf8_text/utf8_text.h"

using namespace std::chrono_literals;

namespace {

constexpr std::uint64_t kSecond = 1'000, kMinute = 60'000, kHour = 60 * kMinute;
const std::string kLimit = "\u25a0 You've hit your usage limit. Try again later.";
const std::string kContinuing = "agent is continuing after its usage limit.";

struct TypedContinue : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;
    std::vector<std::string> notes;
    std::vector<std::string> typed;  // what the program typed into the agent
    std::unique_ptr<app::Quillmesh> q;
    std::uint64_t frame = 0;

    void SetUp() override {
        q = app.start_with(app.noting(notes));
        q->settings.codex_cmd = testing_support::fake_agent("codex").string();
    }

    // A codex tab at its usage limit, kept from before, whose reset passed two minutes ago; the fake
    // takes Enter as `enter_window` says (FAKE_AGENT_ENTER_WINDOW).
    app::Tab& at_reset_limit(const std::string& name, const std::string& enter_window) {
        auto folder = home.root() / name;
        std::filesystem::create_directories(folder);
        q->add_project(folder.string());
        app::Tab& tab = q->projects.back().tabs[0];
        tab.kind = app::TabKind::Codex;
        tab.title = "agent";
        tab.custom_title = true;
        setenv("FAKE_AGENT_SCREEN", "limit", 1);
        setenv("FAKE_AGENT_LIMIT_TEXT", kLimit.c_str(), 1);
        setenv("FAKE_AGENT_ENTER_WINDOW", enter_window.c_str(), 1);
        q->ensure_started(q->projects.size() - 1, 0);
        for (const char* knob : {"FAKE_AGENT_SCREEN", "FAKE_AGENT_LIMIT_TEXT", "FAKE_AGENT_ENTER_WINDOW"})
            unsetenv(knob);
        EXPECT_TRUE(testing_support::eventually(
            [&] { return tab.terminal->screen_text().find("Ask Codex to do anything") != std::string::npos; }, 20s))
            << tab.terminal->screen_text();
        tab.terminal->set_input_observer([this](std::string_view bytes) { typed.emplace_back(bytes); });
        tab.limit_waiting = true;
        tab.limit_reset_ms = term::now_ms() - 2 * kMinute;
        tab.limit_shown = utf8_text::to_lower(kLimit);
        return tab;
    }
    // The lines the fake agent was sent.
    std::string sent() {
        auto runs = testing_support::fake_runs(home.home() / ".fake-agents", "codex");
        return runs.empty() ? std::string() : runs.back().input;
    }
    // The housekeeping's frames on the clock the terminals stamp their output with, every 50 ms, as
    // it asks while a typed continue waits, until `done` holds or `ms` has passed. `each` runs after
    // every frame.
    bool run(std::uint64_t ms, const std::function<bool()>& done, const std::function<void()>& each = [] {}) {
        const std::uint64_t end = term::now_ms() + ms;
        while (term::now_ms() < end) {
            app.clock.ms = term::now_ms();
            frame += 1 + ((frame + 1) % 45 == 0);  // no 45th frame: looks come as the screen changes
            q->set_frame(frame);
            q->tick();
            each();
            if (done()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
};

// Holds the agent's process where it stands, reading no keys, as a busy one does: a traced stop,
// which its shell (a stopped job would be taken back from the terminal) is not told of.
struct Held {
    pid_t pid = 0;
    explicit Held(pid_t agent) {
        int status = 0;
        if (ptrace(PTRACE_SEIZE, agent, nullptr, nullptr) == 0 &&
            ptrace(PTRACE_INTERRUPT, agent, nullptr, nullptr) == 0 && waitpid(agent, &status, __WALL) == agent)
            pid = agent;
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    void release() {
        if (pid) ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
        pid = 0;
    }
    ~Held() { release(); }
};

// The leader of the process group in the terminal's foreground: the agent.
pid_t foreground_leader(const term::Terminal& terminal) {
    std::ifstream in("/proc/" + std::to_string(terminal.child_pid().value_or(0)) + "/stat");
    std::string stat;
    std::getline(in, stat);
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string state;
    pid_t ppid = 0, pgrp = 0, session = 0, tty = 0, tpgid = 0;
    fields >> state >> ppid >> pgrp >> session >> tty >> tpgid;
    return tpgid;
}

}  // namespace

// The agent takes an Enter soon after typed text as a line break: Enter waits until the input has
// settled, a line break it made anyway is taken back and Enter pressed again, and the agent is said
// to continue only once it has the message. An agent that never takes it is left to the user, with
// nothing more typed.
TEST_F(TypedContinue, TheContinueCountsOnceTheAgentTookIt) {
    const std::string not_sent =
        "The usage limit of agent has reset. The typed continue was not sent; it is still in its input line.";
    struct Case {
        const char* what;
        const char* enter_window;
        std::vector<std::string> typed;
        std::string sent;
        std::string note;
        const char* before = "";    // an Enter that reached the agent before the continue came
        std::uint64_t busy_ms = 0;  // the agent reads no keys this long from then on
    } cases[] = {
        {"an Enter within 0.1 s of the text is a line break", "0.1", {"continue", "\r"}, "continue\n", kContinuing},
        {"the first Enter made a line break", "once", {"continue", "\r", "\x7f", "\r"}, "continue\n", kContinuing},
        {"every Enter makes a line break",
         "never",
         {"continue", "\r", "\x7f", "\r", "\x7f", "\r", "\x7f"},
         "",
         not_sent},
        // Codex takes an Enter that reaches it while it starts, before it reads its keys one by one
        // (its terminal still turns CR into LF), as a line break in its empty input: taken back
        // before the text goes in, which would go under it and never be sent.
        {"an Enter before it made a line break", "once", {"\x7f", "continue", "\r"}, "continue\n", kContinuing, "\r"},
        // Busy (codex starting its server anew as it resumes), it shows the text seconds later.
        {"it takes its keys 5 s late", "0.1", {"continue", "\r"}, "continue\n", kContinuing, "", 5 * kSecond},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notes.clear();
        typed.clear();
        app::Tab& tab = at_reset_limit(std::string("agent-") + std::to_string(&c - cases), c.enter_window);
        if (*c.before) {
            tab.terminal->write(c.before);
            tab.last_input_ms = term::now_ms();
            // Its box drawn again whole, the line break in it.
            ASSERT_TRUE(testing_support::eventually([&] {
                const std::string screen = tab.terminal->screen_text();
                return screen.find("Ask Codex to do anything") == std::string::npos &&
                       screen.find("? for shortcuts") != std::string::npos;
            })) << tab.terminal->screen_text();
            typed.clear();
        }
        std::optional<Held> held;
        if (c.busy_ms) {
            held.emplace(foreground_leader(*tab.terminal));
            ASSERT_TRUE(held->pid);
        }
        const std::uint64_t busy_until = term::now_ms() + c.busy_ms;
        bool told_before_sent = false;
        ASSERT_TRUE(run(
            30 * kSecond, [&] { return !notes.empty(); },
            [&] {
                if (held && term::now_ms() >= busy_until) held->release();
                told_before_sent = told_before_sent || (!notes.empty() && notes[0] == kContinuing && sent().empty());
            }))
            << tab.terminal->screen_text();
        EXPECT_FALSE(told_before_sent);
        EXPECT_EQ(notes, std::vector<std::string>{c.note});
        EXPECT_FALSE(tab.limit_waiting);
        EXPECT_EQ(tab.continued_reset_ms, tab.limit_reset_ms);
        EXPECT_FALSE(app::typed_continue_pending(tab));

        // Nothing more, in the frames that follow or at later looks.
        run(3 * kSecond, [] { return false; });
        app.clock.ms = term::now_ms() + kHour;
        q->set_frame(frame = (frame / 45 + 1) * 45);
        q->tick();
        EXPECT_EQ(typed, c.typed);
        EXPECT_EQ(sent(), c.sent);
        EXPECT_EQ(notes.size(), 1u);
        if (c.sent.empty()) {
            EXPECT_EQ(limits::input_line(tab.terminal->screen_text()), "continue");
        }
        tab.stop();
    }
}
