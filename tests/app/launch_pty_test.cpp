// A tab's agent started for real: a login shell on a pseudo-terminal running the fake claude.
#include <gtest/gtest.h>

#include "app/save_file.h"
#include "context/context.h"
#include "support/eventually.h"
#include "support/fake_agents.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "support/unrunnable.h"
#include "term/terminal.h"

using testing_support::eventually;
using testing_support::fake_runs;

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
