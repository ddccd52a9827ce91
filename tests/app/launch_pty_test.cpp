// A tab's agent started for real: a login shell on a pseudo-terminal running the fake claude.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <initializer_list>
#include <regex>
#include <thread>

#include "app/save_file.h"
#include "context/context.h"
#include "support/eventually.h"
#include "support/fake_agents.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "support/unrunnable.h"
#include "term/clock.h"
#include "term/terminal.h"

using testing_support::eventually;
using testing_support::fake_runs;

namespace {

// Environment variables set for a test's scope (the fakes' knobs, the time zone).
struct Env {
    std::vector<std::string> names;
    Env(std::initializer_list<std::pair<std::string, std::string>> values) {
        for (const auto& [name, value] : values) {
            setenv(name.c_str(), value.c_str(), 1);
            names.push_back(name);
        }
        tzset();
    }
    ~Env() {
        for (const auto& name : names) unsetenv(name.c_str());
        tzset();
    }
};

// The session id a fake agent shows as it starts; empty before it shows.
std::string shown_session(const term::Terminal& terminal) {
    static const std::regex session("session:? ([0-9a-f-]{36})");
    const std::string screen = terminal.screen_text();
    std::smatch found;
    return std::regex_search(screen, found, session) ? found[1].str() : std::string();
}

// Frames of the housekeeping on the clock the terminals stamp their output with, every 50 ms
// until `done` holds.
bool frames_until(app::Quillmesh& q, testing_support::ManualClock& clock, const std::function<bool()>& done) {
    static std::uint64_t frame = 0;
    return testing_support::eventually(
        [&] {
            const std::uint64_t now = term::now_ms();
            clock.advance(std::chrono::milliseconds(now > clock.ms ? now - clock.ms : 0));
            q.set_frame(++frame);
            q.tick();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return false;
        },
        std::chrono::seconds(60));
}

}  // namespace

TEST(LaunchPty, TheAgentGetsTheSavedSessionAndThePromptOnce) {
    testing_support::TempHome home;
    testing_support::TestApp app;
    auto q = app.start();
    auto folder = testing_support::add_fake_claude_project(*q, home.root());
    app::Tab& tab = q->projects[0].tabs[0];
    tab.first_prompt = "-v fix the button";

    q->ensure_started(0, 0);
    ASSERT_TRUE(tab.terminal);
    ASSERT_TRUE(tab.session_id);
    // Kept until the conversation holds it: a start that never got going sends it again.
    EXPECT_EQ(tab.first_prompt, "-v fix the button");

    // The state file named the session before the agent started.
    q->wait_for_saves();
    auto saved = app::read_state(testing_support::read_file(home.data() / "state.json")).value();
    EXPECT_EQ(saved.projects[0].tabs[0].session_id, tab.session_id);

    auto records = home.home() / ".fake-agents";
    ASSERT_TRUE(eventually([&] { return !fake_runs(records, "claude").empty(); })) << tab.terminal->screen_text();
    auto run = fake_runs(records, "claude")[0];
    std::vector<std::string> want = {"--session-id", *tab.session_id, " -v fix the button", "--remote-control",
                                     "site \u00b7 Claude 1"};
    EXPECT_EQ(run.argv, want);
    EXPECT_EQ(run.cwd, folder.string());

    // Once its session file exists the prompt is in the conversation: gone from the tab and the
    // state file, so a restart does not send it again.
    auto session_file = *context::sessions_dir(folder.string()) / (*tab.session_id + ".jsonl");
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(session_file); })) << tab.terminal->screen_text();
    app.clock.advance(std::chrono::seconds(2));
    q->binding_pass();
    EXPECT_FALSE(tab.first_prompt);
    q->wait_for_saves();
    saved = app::read_state(testing_support::read_file(home.data() / "state.json")).value();
    EXPECT_FALSE(saved.projects[0].tabs[0].first_prompt);

    // A second call leaves the running terminal alone.
    term::Terminal* first = tab.terminal.get();
    q->ensure_started(0, 0);
    EXPECT_EQ(tab.terminal.get(), first);
}

// A first run without the agent tool: the tab says what is missing and where to get it, and
// ends instead of sitting at a shell prompt that looks ready.
TEST(LaunchPty, AnAgentThatIsNotInstalledSaysSoAndEnds) {
    testing_support::TempHome home;
    testing_support::TestApp app;
    auto q = app.start();
    auto folder = home.root() / "site";
    std::filesystem::create_directories(folder);
    q->settings.claude_cmd = (home.root() / "no-claude").string();
    q->settings.codex_cmd = "qm-no-such-codex";
    q->add_project(folder.string());
    q->new_tab(app::TabKind::Codex);
    const std::pair<std::size_t, std::string> cases[] = {
        {0, "Claude Code isn't installed on this computer: the command "},  // the path may wrap
        {1, "Codex isn't installed on this computer: the command qm-no-such-codex was not found."},
    };
    for (const auto& [index, said] : cases) {
        q->ensure_started(0, index);
        app::Tab& tab = q->projects[0].tabs[index];
        ASSERT_TRUE(tab.terminal);
        ASSERT_TRUE(eventually([&] { return tab.terminal->exited(); })) << tab.terminal->screen_text();
        const std::string screen = tab.terminal->screen_text();
        EXPECT_NE(screen.find(said), std::string::npos) << screen;
        EXPECT_NE(screen.find("Settings \u2192 Agents shows how to install it; then restart this tab."),
                  std::string::npos)
            << screen;
        EXPECT_EQ(screen.find("command not found"), std::string::npos) << screen;
        EXPECT_EQ(tab.status(q->now_ms()), app::TabStatus::Ended);
    }
}

// The agent's program is there and can't be run: the tab says what is wrong with it, not that it
// isn't installed, and ends.
TEST(LaunchPty, AnAgentThatIsThereButCannotRunIsSaidToBeOne) {
    testing_support::TempHome home;
    testing_support::TestApp app;
    const std::string shell = std::getenv("SHELL") ? std::getenv("SHELL") : "";
    setenv("SHELL", "/bin/bash", 1);
    auto q = app.start();
    auto folder = home.root() / "site";
    std::filesystem::create_directories(folder);
    q->add_project(folder.string());
    const testing_support::Unrunnable ways[] = {testing_support::Unrunnable::NotExecutable,
                                                testing_support::Unrunnable::BrokenLink};
    for (std::size_t i = 0; i < std::size(ways); ++i) {
        SCOPED_TRACE(testing_support::name_of(ways[i]));
        const std::filesystem::path bin = home.root() / ("bin" + std::to_string(i));
        const std::string why = testing_support::put_unrunnable(bin, "claude", ways[i]);
        q->settings.claude_cmd = (bin / "claude").string();
        q->new_tab(app::TabKind::Claude);
        q->ensure_started(0, i);
        app::Tab& tab = q->projects[0].tabs[i];
        ASSERT_TRUE(tab.terminal);
        ASSERT_TRUE(eventually([&] { return tab.terminal->exited(); })) << tab.terminal->screen_text();
        std::string screen = tab.terminal->screen_text();
        std::erase(screen, '\n');  // a long path wraps
        EXPECT_NE(screen.find("Claude Code can't be run: " + why + "."), std::string::npos) << screen;
        EXPECT_NE(screen.find("Settings \u2192 Agents shows how to install it again; then restart this tab."),
                  std::string::npos)
            << screen;
        EXPECT_EQ(screen.find("isn't installed"), std::string::npos) << screen;
        EXPECT_EQ(tab.status(q->now_ms()), app::TabStatus::Ended);
    }
    setenv("SHELL", shell.c_str(), 1);
}

// The user's own arguments pick the conversation, so claude is given no session id; a worker's
// task goes on its command line and nothing is ever typed into it. The task is its first input:
// the tab is bound to the conversation it began, and nothing counts as typed.
TEST(LaunchPty, AClaudeTabWhoseArgumentsPickTheSessionIsBoundFromThePromptItWasStartedWith) {
    testing_support::TempHome home;
    testing_support::TestApp app;
    auto q = app.start();
    testing_support::add_fake_claude_project(*q, home.root());
    q->settings.claude_args = "--continue";
    app::Tab& tab = q->projects[0].tabs[0];
    tab.first_prompt = "fix the button";
    app.clock.ms = term::now_ms();

    q->ensure_started(0, 0);
    ASSERT_TRUE(tab.terminal);
    ASSERT_TRUE(eventually([&] { return !shown_session(*tab.terminal).empty(); })) << tab.terminal->screen_text();
    EXPECT_FALSE(tab.session_id);
    ASSERT_TRUE(frames_until(*q, app.clock, [&] { return tab.session_id.has_value(); }));
    EXPECT_EQ(*tab.session_id, shown_session(*tab.terminal));
    EXPECT_EQ(tab.last_input_ms, 0u);
}

// A Codex tab started with a first prompt (a lead's task, the state's first prompt) and never typed
// into hits a usage limit in answer to it. It is bound to its conversation like a tab typed into,
// so the next start of the program resumes that conversation and keeps the limit waiting.
TEST(LaunchPty, ACodexTabStartedWithAPromptResumesItsConversationAndItsLimitAfterARestart) {
    Env utc{{"TZ", "UTC"}};
    testing_support::TempHome home;
    testing_support::TestApp app;
    std::vector<std::string> notes;
    const auto start_app = [&] {
        app::Services s = app.services();
        s.notify = [&notes](const std::string&, const std::string& body, std::uint64_t) {
            if (!body.starts_with("Your move: ")) notes.push_back(body);
        };
        auto started = app.start_with(s);
        started->settings.codex_cmd = testing_support::fake_agent("codex").string();
        return started;
    };
    auto q = start_app();
    auto folder = home.root() / "site";
    std::filesystem::create_directories(folder);
    q->add_project(folder.string());
    q->projects[0].tabs[0].kind = app::TabKind::Codex;
    q->projects[0].tabs[0].title = "agent";
    q->projects[0].tabs[0].custom_title = true;
    q->projects[0].tabs[0].first_prompt = "fix the button";

    // Its answer to the prompt is a limit that resets two hours on, at a time of day.
    app.clock.ms = term::now_ms();
    const std::time_t reset = std::time_t(app.clock.ms / 1000 + 2 * 3600);
    std::tm tm{};
    gmtime_r(&reset, &tm);
    char at[16];
    std::strftime(at, sizeof at, "%I:%M %p", &tm);
    const std::string limit =
        std::string("\u25a0 You\u2019ve hit your usage limit. Try again at ") + (at[0] == '0' ? at + 1 : at) + ".";
    Env knobs{{"FAKE_AGENT_SCREEN", "limit"}, {"FAKE_AGENT_LIMIT_TEXT", limit}};

    q->ensure_started(0, 0);
    app::Tab& tab = q->projects[0].tabs[0];
    ASSERT_TRUE(eventually([&] { return tab.terminal->screen_text().find("Try again") != std::string::npos; }))
        << tab.terminal->screen_text();
    const std::string id = shown_session(*tab.terminal);
    ASSERT_FALSE(id.empty()) << tab.terminal->screen_text();
    ASSERT_TRUE(frames_until(*q, app.clock, [&] { return tab.limit_waiting; })) << tab.terminal->screen_text();
    ASSERT_TRUE(frames_until(*q, app.clock, [&] { return tab.session_id.has_value(); }));
    EXPECT_EQ(*tab.session_id, id);
    const std::uint64_t kept_reset = tab.limit_reset_ms;

    // Quit, and start again: the conversation resumed, its limit still waiting for its reset.
    q->wait_for_saves();
    q.reset();
    notes.clear();
    q = start_app();
    app::Tab& again = q->projects[0].tabs[0];
    q->ensure_started(0, 0);
    auto records = home.home() / ".fake-agents";
    ASSERT_TRUE(eventually([&] { return fake_runs(records, "codex").size() == 2; }));
    EXPECT_EQ(fake_runs(records, "codex")[1].argv, (std::vector<std::string>{"resume", id}));
    ASSERT_TRUE(eventually([&] { return again.terminal->screen_text().find("Try again") != std::string::npos; }))
        << again.terminal->screen_text();
    // Its start-up over, and a while after, as long as a limit on the screen takes to be read.
    ASSERT_TRUE(frames_until(*q, app.clock, [&] { return again.status(term::now_ms()) != app::TabStatus::Working; }));
    const std::uint64_t quiet = term::now_ms();
    frames_until(*q, app.clock, [&] { return term::now_ms() > quiet + 3000; });
    EXPECT_EQ(again.session_id, id);
    EXPECT_TRUE(again.limit_waiting);
    EXPECT_EQ(again.limit_reset_ms, kept_reset);
    for (const auto& note : notes) EXPECT_EQ(note.find("usage limit"), std::string::npos) << note;
}
