// The version check and the updates, with fake tools, a fake npm and a registry on disk.
#include "agents/agents.h"

#include <gtest/gtest.h>

#include <chrono>

#include "fake_tools.h"
#include "gui/repaint.h"
#include "support/eventually.h"
#include "support/temp_home.h"

namespace agents {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using agents_test::FakeTool;
using Kind = UpdateState::Kind;
using testing_support::eventually;

// Each test gets a temporary home, SHELL set to bash for the login-shell runs, and a registry of
// files under that home.
class AgentsTest : public ::testing::Test {
protected:
    testing_support::TempHome home;
    agents_test::ShellVar bash{"/bin/bash"};
    agents_test::Registry registry{home.root() / "registry"};
    // A fixed clock value passed to every tick, so each expected schedule time is an exact sum of
    // it.
    const Agents::Clock::time_point t0 = Agents::Clock::time_point(1000h);

    // Only the registry is pointed at the on-disk documents; every other Config field keeps its
    // default.
    Config config() const {
        Config c;
        c.registry = registry.url();
        return c;
    }
    // Waits for the threads, which must not outlive the temporary home.
    static void settle(const Agents& a) {
        // ASSERT inside a void helper returns only from settle, so a timeout is reported as a
        // failure but the calling test goes on.
        ASSERT_TRUE(eventually([&] { return !a.busy(); }));
    }
};

TEST_F(AgentsTest, ChecksAtStartThenEverySixHoursOrWhenForced) {
    FakeTool claude(home.root() / "bin/claude", home.root() / "claude", "Claude Code", "2.0.14");
    const std::string cmd = claude.program.string();
    Agents a(config());

    // Holding the fake makes the first check's --version wait, so the second, forced tick arrives
    // while that check is still running.
    claude.hold();
    a.tick(nullptr, t0, cmd, "/nonexistent/codex", false);
    EXPECT_TRUE(a.busy());
    EXPECT_FALSE(a.check_done());
    a.tick(nullptr, t0 + 1s, cmd, "/nonexistent/codex", true);  // forced, but one runs
    claude.release();
    settle(a);
    EXPECT_TRUE(a.check_done());
    // The codex path does not exist, so only tool 0's count shows whether the forced tick started
    // a second check.
    EXPECT_EQ(claude.version_runs(), 1);
    EXPECT_EQ(a.next_check(), t0 + 6h);  // the window wakes for it

    // One second short of six hours nothing starts; at exactly t0 + 6h a check runs, and a forced
    // tick one second later runs again despite the schedule.
    a.tick(nullptr, t0 + 6h - 1s, cmd, "", false);
    EXPECT_FALSE(a.busy());
    a.tick(nullptr, t0 + 6h, cmd, "", false);
    settle(a);
    EXPECT_EQ(claude.version_runs(), 2);
    a.tick(nullptr, t0 + 6h + 1s, cmd, "", true);
    settle(a);
    EXPECT_EQ(claude.version_runs(), 3);
}

// Tool 0's latest is newer than its installed version and tool 1's is equal, so only tool 0 has an
// update.
TEST_F(AgentsTest, ACheckStoresVersionsAndKeepsTheLatestWhenTheRegistryFails) {
    FakeTool claude(home.root() / "bin/claude", home.root() / "claude", "Claude Code", "2.0.14");
    FakeTool codex(home.root() / "bin/codex", home.root() / "codex", "codex-cli", "0.46.0");
    registry.publish(0, R"({"name":"@anthropic-ai/claude-code","version":"2.1.0"})");
    registry.publish(1, R"({"version":"0.46.0"})");
    Agents a(config());
    auto repaint = std::make_shared<gui::Repaint>();

    a.tick(repaint, t0, claude.program.string(), codex.program.string(), false);
    settle(a);
    // The Info fields are, in order: update state, installed version, latest from the registry,
    // and whether the registry look failed.
    EXPECT_EQ(a.get(0), (Info{{}, "2.0.14", "2.1.0"}));
    EXPECT_EQ(a.get(1), (Info{{}, "0.46.0", "0.46.0"}));
    EXPECT_TRUE(a.any_update());
    // A non-null repaint must be asked for a frame no later than now once the results land.
    EXPECT_LE(repaint->next_frame(), gui::Repaint::Clock::now());  // the window was asked to show it

    // Unreadable answers keep what the last check found and are told as a failed look; a tool that
    // stopped answering is gone.
    registry.withdraw(0);
    // A number where a text is expected is unreadable, just as the withdrawn document for tool 0
    // is.
    registry.publish(1, R"({"version": 46})");
    fs::remove(claude.state / "version");
    a.tick(repaint, t0 + 1s, claude.program.string(), codex.program.string(), true);
    settle(a);
    // Tool 0 keeps the latest it found earlier, but its installed version is gone now that
    // --version fails, so no update is offered.
    EXPECT_EQ(a.get(0), (Info{{}, std::nullopt, "2.1.0", true}));
    EXPECT_EQ(a.get(1), (Info{{}, "0.46.0", "0.46.0", true}));
    EXPECT_FALSE(a.any_update());

    // A readable document clears the failed flag again and replaces the kept latest.
    registry.publish(1, R"({"version":"0.47.0"})");
    a.tick(repaint, t0 + 2s, claude.program.string(), codex.program.string(), true);
    settle(a);
    EXPECT_EQ(a.get(1), (Info{{}, "0.46.0", "0.47.0", false}));
}

// fetch_latest accepts only a lone object with a text version: trailing text, an array, a null
// version and an HTML page all give none, as does a curl that cannot run.
TEST_F(AgentsTest, FetchLatestRefusesWhatIsNotTheDocument) {
    Config c = config();
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {R"({"version":"2.1.0"})", "2.1.0"},      {R"({"version":"2.1.0"} trailing)", std::nullopt},
        {R"(["version","2.1.0"])", std::nullopt}, {R"({"version":null})", std::nullopt},
        {"<html>502</html>", std::nullopt},
    };
    for (const auto& [document, expected] : cases) {
        registry.publish(0, document);
        EXPECT_EQ(fetch_latest(c, 0), expected) << document;
    }
    c.curl = "/nonexistent/curl";
    EXPECT_EQ(fetch_latest(c, 0), std::nullopt);
}

// Holding the fake keeps the first update running, so the second call finds the tool in the
// Updating state.
TEST_F(AgentsTest, UpdatingTwiceAtOnceStartsOneUpdate) {
    FakeTool claude(home.root() / "bin/claude", home.root() / "claude", "Claude Code", "2.0.14");
    Agents a(config());
    claude.hold();
    a.update(nullptr, 0, claude.program.string());
    EXPECT_EQ(a.get(0).state.kind, Kind::Updating);
    EXPECT_TRUE(a.busy());
    a.update(nullptr, 0, claude.program.string());
    claude.release();
    settle(a);
    EXPECT_EQ(claude.update_runs(), 1);
    // The latest stays empty because no check ran; the message names the version read after the
    // update.
    EXPECT_EQ(a.get(0), (Info{{Kind::Done, "Updated to 2.0.14. Agents you start from now on use it."}, "2.0.14", {}}));

    // Once it ended it may start again.
    a.update(nullptr, 0, claude.program.string());
    settle(a);
    EXPECT_EQ(claude.update_runs(), 2);
    // This run leaves the version unchanged, so it ends as already newest rather than as updated.
    EXPECT_EQ(a.get(0).state, (UpdateState{Kind::Done, "2.0.14 is the newest version."}));
}

// The fake's update only prints, so the tool stays behind the registry's 2.1.0 and the npm
// fallback has to run, using the prefix found by following the link.
TEST_F(AgentsTest, AnUpdateThatLeavesTheToolBehindFallsBackToNpm) {
    // The copy the tabs run is a link into an npm prefix whose path holds a quote.
    const fs::path prefix = home.root() / "it's npm";
    const fs::path module = prefix / "lib/node_modules/@anthropic-ai/claude-code/cli.sh";
    FakeTool claude(module, home.root() / "claude", "Claude Code", "2.0.1", "echo 'Already up to date'");
    fs::create_directories(home.root() / "bin");
    fs::create_symlink(module, home.root() / "bin/claude");
    // The fake npm writes its arguments one per line, then writes the new version into the tool's
    // state, so the version read afterwards changes.
    agents_test::executable(home.root() / "tools/npm", "printf '%s\\n' \"$@\" > '" +
                                                           (home.root() / "npm-args").string() + "'\necho 2.1.0 > '" +
                                                           (claude.state / "version").string() + "'\n");
    // The fake npm is on PATH only through .profile, so the fallback has to run in a login shell
    // to find it.
    testing_support::write_file(home.home() / ".profile",
                                "PATH='" + (home.root() / "tools").string() + "':\"$PATH\"; export PATH\n");
    registry.publish(0, R"({"version":"2.1.0"})");

    Agents a(config());
    // Arguments after the program are dropped when finding the program whose link is followed.
    const std::string cmd = (home.root() / "bin/claude").string() + " --dangerously-skip-permissions";
    a.tick(nullptr, t0, cmd, "/nonexistent/codex", false);
    settle(a);
    ASSERT_TRUE(a.any_update());

    a.update(nullptr, 0, cmd);
    settle(a);
    // Each argument on its own line shows that the prefix holding a quote arrived as one word.
    EXPECT_EQ(testing_support::read_file(home.root() / "npm-args"),
              "install\n-g\n--prefix\n" + prefix.string() + "\n@anthropic-ai/claude-code@latest\n");
    EXPECT_EQ(a.get(0),
              (Info{{Kind::Done, "Updated to 2.1.0. Agents you start from now on use it."}, "2.1.0", "2.1.0"}));
    EXPECT_FALSE(a.any_update());
}

// The update leaves a background sleeper behind and waits for it; the 300 ms limit must end the
// sleeper as well as the shell.
TEST_F(AgentsTest, AnUpdateThatRunsTooLongIsStopped) {
    const fs::path pid_file = home.root() / "pid";
    FakeTool codex(home.root() / "bin/codex", home.root() / "codex", "codex-cli", "0.46.0",
                   "sleep 30 & echo $! > '" + pid_file.string() + "'; wait");
    Config c = config();
    c.update_limit = 300ms;
    Agents a(c);
    a.update(nullptr, 1, codex.program.string());
    settle(a);
    EXPECT_EQ(a.get(1).state, (UpdateState{Kind::Failed, "The update took too long and was stopped. Try again."}));
    const pid_t sleeper = std::stoi(testing_support::read_file(pid_file));
    EXPECT_TRUE(eventually([&] { return !testing_support::alive(sleeper); }));
}

TEST_F(AgentsTest, AMissingToolEndsAsNotInstalled) {
    Agents a(config());
    // bash says "command not found", which is what the message table looks for.
    a.update(nullptr, 1, "no-such-codex-here");
    settle(a);
    // No version was ever read, so both version fields stay empty.
    EXPECT_EQ(a.get(1), (Info{{Kind::Failed, "It isn't installed on this computer."}, {}, {}}));
}

}  // namespace
}  // namespace agents
