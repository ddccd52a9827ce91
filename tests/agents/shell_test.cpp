// Commands through the user's login shell, with real shells.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "agents/tools.h"
#include "fake_tools.h"
#include "support/eventually.h"
#include "support/temp_home.h"

namespace agents {
namespace {

using namespace std::chrono_literals;
using testing_support::read_file;

// Each test runs in a temporary home with SHELL set to bash, so .profile and the login shell are
// under the test's control.
class Shell : public ::testing::Test {
protected:
    testing_support::TempHome home;
    agents_test::ShellVar bash{"/bin/bash"};
};

TEST_F(Shell, JoinsBothStreamsAndReportsTheExitStatus) {
    // The output is stdout, then a line break, then stderr; CI and NO_COLOR are each set to 1 for
    // the command.
    ShellResult r = shell("echo out; echo err >&2; echo \"$CI$NO_COLOR\"", 20s);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.output.starts_with("out\n11\n\n")) << r.output;
    EXPECT_TRUE(r.output.ends_with("err\n")) << r.output;

    // A nonzero exit makes ok false even though the command wrote output.
    EXPECT_FALSE(shell("echo failing; exit 3", 20s).ok);
}

TEST_F(Shell, OutputThatIsNotUtf8CountsAsEmpty) {
    // Byte 0xFF makes stdout invalid UTF-8, so stdout becomes empty while stderr is kept and ok
    // stays true.
    ShellResult r = shell("printf 'a\\377b'; echo fine >&2", 20s);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.output.starts_with("\n")) << r.output;
    EXPECT_TRUE(r.output.ends_with("fine\n")) << r.output;
}

TEST_F(Shell, RunsThroughTheLoginProfile) {
    testing_support::write_file(home.home() / ".profile", "export FROM_PROFILE=yes\n");
    EXPECT_TRUE(shell("echo \"$FROM_PROFILE\"", 20s).output.starts_with("yes\n"));
}

TEST_F(Shell, StopsEverythingItStartedAtTheLimit) {
    const auto pid_file = home.root() / "pid";
    const auto start = std::chrono::steady_clock::now();
    // The sleeper outlives the shell unless everything the shell started is stopped; the limit
    // message replaces the output, and the run has to end well before the sleeper's 30 s.
    ShellResult r = shell("sleep 30 & echo $! > '" + pid_file.string() + "'; wait", 300ms);
    EXPECT_EQ(r, (ShellResult{false, "It took too long and was stopped."}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    const pid_t sleeper = std::stoi(read_file(pid_file));
    EXPECT_TRUE(testing_support::eventually([&] { return !testing_support::alive(sleeper); }));
}

TEST_F(Shell, WithoutShellVariableUsesBinSh) {
    agents_test::ShellVar none{nullptr};
    // With SHELL unset, $0 shows that /bin/sh ran the command.
    EXPECT_TRUE(shell("echo $0", 20s).output.starts_with("/bin/sh\n"));
}

TEST_F(Shell, AShellThatCannotStart) {
    agents_test::ShellVar missing{"/nonexistent/shell"};
    EXPECT_EQ(shell("true", 20s), (ShellResult{false, "Could not start the shell."}));
}

// version_of runs only the command's first word with --version, so --model opus is dropped; a
// failing or missing program gives none.
TEST_F(Shell, VersionOfRunsTheProgramWithVersionFlag) {
    agents_test::FakeTool tool(home.root() / "bin/claude", home.root() / "state", "Claude Code", "2.0.14");
    EXPECT_EQ(version_of(tool.program.string() + " --model opus"), "2.0.14");
    std::filesystem::remove(tool.state / "version");  // --version now fails
    EXPECT_EQ(version_of(tool.program.string()), std::nullopt);
    EXPECT_EQ(version_of("/nonexistent/claude"), std::nullopt);
}

}  // namespace
}  // namespace agents
