// The login shell when this program was started from a terminal: an interactive shell of our
// own process group there would stop itself, waiting to take the terminal.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "agents/tools.h"
#include "fake_tools.h"
#include "support/temp_home.h"

namespace agents {
namespace {

using namespace std::chrono_literals;

TEST(ShellPty, RunsWhileTheProgramHasAControllingTerminal) {
    testing_support::TempHome home;
    agents_test::ShellVar bash{"/bin/bash"};
    int master = -1;
    pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A new session with the pty as its terminal, as when started from a terminal window.
        ShellResult r = shell("echo reached", 5s);
        _exit(r.ok && r.output.starts_with("reached\n") ? 0 : 1);
    }
    char buf[4096];
    while (read(master, buf, sizeof buf) > 0) {
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace agents
