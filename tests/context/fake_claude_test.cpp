// The fake `claude` of tests/fixtures, checked against the session readers: later tests rely on
// it writing what the real tool writes, where the real tool writes it.
#include <gtest/gtest.h>

#include "context/context.h"
#include "support/fake_agents.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using testing_support::fake_runs;
using testing_support::run_fake;
using testing_support::TempHome;

namespace {
// Fixed ids in UUID form, so each test knows the session file name in advance and can ask the
// readers for it by id.
const std::string kId = "11111111-2222-4333-8444-555555555555";
const std::string kFork = "66666666-7777-4888-9999-000000000000";
}  // namespace

// The arguments carry a newline, quotes and an empty last word, and the folder name has a space,
// so any splitting or quoting on the way into the fake's record shows up as a mismatch.
TEST(FakeClaude, RecordsArgumentsEnvironmentAndFolderExactly) {
    TempHome home;
    const fs::path project = home.root() / "my project";
    fs::create_directories(project);
    const std::vector<std::string> args = {"--session-id", kId, "it's\na \"prompt\"", "--model", "opus", ""};
    // MARK holds a space to check that an environment value reaches the recorded environment
    // unchanged.
    auto result = run_fake("claude", project, args, "", {{"FAKE_AGENT_EXIT", "0"}, {"MARK", "x y"}});
    EXPECT_EQ(result.exit_code, 0) << result.output;
    auto runs = fake_runs(home.home() / ".fake-agents", "claude");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].argv, args);
    EXPECT_EQ(runs[0].env["MARK"], "x y");
    EXPECT_EQ(runs[0].cwd, project.string());

    // Version calls are recorded too, which is why three runs are counted below;
    // FAKE_AGENT_VERSION replaces only the number in the printed line.
    EXPECT_EQ(run_fake("claude", project, {"--version"}).output, "2.0.14 (Claude Code)\n");
    EXPECT_EQ(run_fake("claude", project, {"--version"}, "", {{"FAKE_AGENT_VERSION", "3.1.0"}}).output,
              "3.1.0 (Claude Code)\n");
    EXPECT_EQ(fake_runs(home.home() / ".fake-agents", "claude").size(), 3u);
}

TEST(FakeClaude, WritesTheSessionTheReadersFind) {
    TempHome home;
    const std::string project = (home.root() / "web app").string();
    fs::create_directories(project);
    // Stdin feeds one prompt and then /exit, so the transcript holds exactly one user turn and one
    // assistant turn.
    auto result = run_fake("claude", project, {"--session-id", kId}, "hello\n/exit\n");
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_NE(result.output.find("Fake reply: hello"), std::string::npos);
    EXPECT_EQ(context::transcript(project, kId), "USER: hello\n\nASSISTANT: Fake reply: hello");
    // The recorded input is the raw stdin, including the /exit line that the transcript leaves
    // out.
    EXPECT_EQ(fake_runs(home.home() / ".fake-agents", "claude")[0].input, "hello\n/exit\n");

    // Resuming appends to the same file; a fork copies the conversation under its own id.
    run_fake("claude", project, {"--resume", kId}, "again\n");
    EXPECT_EQ(context::last_reply(project, kId), "Fake reply: again");
    // The fork's transcript holds the two resumed exchanges plus its own turn, so the copy is
    // taken from kId's file and the new turn is written only under kFork.
    run_fake("claude", project, {"--resume", kId, "--fork-session", "--session-id", kFork}, "forked\n");
    EXPECT_EQ(context::transcript(project, kFork),
              "USER: hello\n\nASSISTANT: Fake reply: hello\n\nUSER: again\n\nASSISTANT: Fake reply: again\n\n"
              "USER: forked\n\nASSISTANT: Fake reply: forked");

    // An id with no session file makes --resume fail with status 1.
    auto missing = run_fake("claude", project, {"--resume", "99999999-0000-4000-8000-000000000000"});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.output.find("No conversation found"), std::string::npos);
}

TEST(FakeClaude, PicksItsOwnIdWithoutSessionFlags) {
    TempHome home;
    const std::string project = (home.root() / "p").string();
    fs::create_directories(project);
    // Written only once something is typed, as the real tool does with this knob.
    run_fake("claude", project, {}, "", {{"FAKE_AGENT_WRITE_ON", "input"}});
    // With FAKE_AGENT_WRITE_ON=input and no prompt, no session file appears, so nothing new is
    // found.
    EXPECT_EQ(context::find_new_session(project, 0, {}), std::nullopt);
    // A prompt given as an argument counts as input here: the fake writes a session under an id it
    // picks and prints that id as "session <id>".
    auto result = run_fake("claude", project, {"first task"}, "", {{"FAKE_AGENT_WRITE_ON", "input"}});
    auto id = context::find_new_session(project, 0, {});
    ASSERT_TRUE(id);
    EXPECT_NE(result.output.find("session " + *id), std::string::npos);
    EXPECT_EQ(context::last_reply(project, *id), "Fake reply: first task");
}

TEST(FakeClaude, ShowsAQuestionOrALimitOnCue) {
    TempHome home;
    // FAKE_AGENT_SCREEN picks a canned screen; FAKE_AGENT_LIMIT_TEXT below replaces the default
    // limit line.
    auto question = run_fake("claude", home.root(), {}, "", {{"FAKE_AGENT_SCREEN", "question"}});
    EXPECT_NE(question.output.find("│ Do you want to proceed?"), std::string::npos);
    EXPECT_NE(question.output.find("│ ❯ 1. Yes"), std::string::npos);
    auto limit = run_fake("claude", home.root(), {}, "", {{"FAKE_AGENT_SCREEN", "limit"}});
    EXPECT_NE(limit.output.find("You've hit your limit · resets 5pm (Europe/Berlin)"), std::string::npos);
    auto custom =
        run_fake("claude", home.root(), {}, "",
                 {{"FAKE_AGENT_SCREEN", "limit"}, {"FAKE_AGENT_LIMIT_TEXT", "5-hour limit reached ∙ resets 9:30am"}});
    EXPECT_NE(custom.output.find("5-hour limit reached ∙ resets 9:30am"), std::string::npos);
}

// Options as claude 2.1 reads them: a variadic option such as --mcp-config takes every word up
// to the next option, so a prompt after it is read as one more file and the run fails.
TEST(FakeClaude, ReadsItsOptionsAsClaudeDoes) {
    TempHome home;
    const fs::path project = home.root() / "p";
    fs::create_directories(project);
    const std::string config = (home.root() / "mcp.json").string();
    testing_support::write_file(config, "{}");
    // Each case pairs arguments with text the output must contain. Only the first case fails: "do
    // it" after --mcp-config is read as a second file, resolved against the project folder. "--"
    // in the third case ends the options, so "-x do it" is the prompt.
    struct Case {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"--session-id", kId, "--mcp-config", config, "do it"},
         "MCP config file not found: " + (project / "do it").string()},
        {{"--session-id", kId, "do it", "--mcp-config", config, "--remote-control", "p \u00b7 t"}, "Fake reply: do it"},
        {{"--add-dir", "a", "b", "--", "-x do it"}, "Fake reply: -x do it"},
        {{"--mcp-config", config, "--resume", "--model", "opus", "do it"}, "Fake reply: do it"},
    };
    for (const auto& c : cases) {
        auto result = run_fake("claude", project, c.args, "", {{"FAKE_AGENT_EXIT", "0"}});
        EXPECT_NE(result.output.find(c.said), std::string::npos) << c.said << "\n" << result.output;
        // Exit status 1 is expected exactly for the case whose text starts with "MCP".
        EXPECT_EQ(result.exit_code, c.said.starts_with("MCP") ? 1 : 0) << result.output;
    }
}
