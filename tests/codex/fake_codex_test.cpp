// The fake `codex` of tests/fixtures, checked against the session readers: later tests rely on
// it writing what the real tool writes, where the real tool writes it.
#include <gtest/gtest.h>

#include <chrono>

#include "codex/codex.h"
#include "support/fake_agents.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using testing_support::fake_runs;
using testing_support::run_fake;
using testing_support::TempHome;

namespace {
std::uint64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

TEST(FakeCodex, NewSessionIsFoundAndResumed) {
    TempHome home;
    const std::string project = (home.root() / "api").string();
    fs::create_directories(project);
    const std::uint64_t start = now_ms();
    auto first = run_fake("codex", project, {"-m", "gpt-5.1", "-c", "model_reasoning_effort=high", "Fix it"}, "more\n");
    EXPECT_EQ(first.exit_code, 0) << first.output;
    auto id = codex::find_new_session(project, start, {});
    ASSERT_TRUE(id);
    EXPECT_NE(first.output.find("session: " + *id), std::string::npos);
    EXPECT_TRUE(codex::session_exists(*id));
    EXPECT_EQ(codex::find_new_session(project, start, {*id}), std::nullopt);

    auto resumed = run_fake("codex", project, {"resume", *id}, "again\n");
    EXPECT_EQ(resumed.exit_code, 0) << resumed.output;
    EXPECT_EQ(codex::find_new_session(project, start, {*id}), std::nullopt);  // no second file

    auto runs = fake_runs(home.home() / ".fake-agents", "codex");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].argv, (std::vector<std::string>{"-m", "gpt-5.1", "-c", "model_reasoning_effort=high", "Fix it"}));
    EXPECT_EQ(runs[0].input, "more\n");
    EXPECT_EQ(runs[1].argv, (std::vector<std::string>{"resume", *id}));

    auto missing = run_fake("codex", project, {"resume", "0199a1b2-0000-7000-8000-0000000000ff"});
    EXPECT_EQ(missing.exit_code, 1);
}

TEST(FakeCodex, HonoursCodexHomeVersionAndCues) {
    TempHome home;
    const fs::path codex_home = home.root() / "codex-home";
    setenv("CODEX_HOME", codex_home.c_str(), 1);
    run_fake("codex", home.root(), {}, "hi\n", {{"CODEX_HOME", codex_home.string()}});
    EXPECT_TRUE(fs::exists(codex_home / "sessions"));
    EXPECT_FALSE(fs::exists(home.home() / ".codex"));

    EXPECT_EQ(run_fake("codex", home.root(), {"--version"}).output, "codex-cli 0.46.0\n");
    auto question = run_fake("codex", home.root(), {}, "", {{"FAKE_AGENT_SCREEN", "question"}});
    EXPECT_NE(question.output.find("Would you like to run the following command?"), std::string::npos);
    EXPECT_NE(question.output.find("› 1. Yes, proceed"), std::string::npos);
    auto limit = run_fake("codex", home.root(), {}, "", {{"FAKE_AGENT_SCREEN", "limit"}});
    EXPECT_NE(limit.output.find("You've hit your usage limit."), std::string::npos);
}
