// A test program that drops a terminal whose shell and job shrug off the hang-up: nothing of the
// tab's session is left running once the program has exited.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "process/runner.h"
#include "process/shell_quote.h"
#include "support/eventually.h"
#include "support/temp_home.h"
#include "term/terminal.h"

using testing_support::eventually;

// Started by the case below as a program of its own: the terminal is dropped as the program ends.
TEST(DroppedTerminalAsChild, EndsRightAfterDroppingIt) {
    const char* marks = std::getenv("QUILLMESH_HANG_UP_MARKS");
    if (!marks) GTEST_SKIP() << "runs only when started by the case below";
    auto terminal = term::Terminal::spawn(
        "trap '' HUP; sleep 1000 & echo $! $$ > " + app::shell_quote(marks) + "; wait",
        std::filesystem::path(marks).parent_path().string(), {});
    ASSERT_TRUE(eventually([&] { return std::filesystem::file_size(marks) > 0; }));
    terminal.reset();
}

TEST(DroppedTerminal, NothingOfItsSessionOutlivesTheTestProgram) {
    testing_support::TempHome home;
    const auto marks = home.root() / "marks";
    testing_support::write_file(marks, "");
    process::Command command(
        {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=DroppedTerminalAsChild.*"});
    command.env.set("QUILLMESH_HANG_UP_MARKS", marks.string());
    command.timeout_ms = 60'000;
    process::Result result = process::run(command);
    ASSERT_TRUE(result.ok()) << result.out << result.err;

    std::vector<pid_t> started;  // the job and the shell
    std::ifstream in(marks);
    for (pid_t pid = 0; in >> pid;) started.push_back(pid);
    ASSERT_EQ(started.size(), 2u) << result.out;
    for (pid_t pid : started) EXPECT_FALSE(testing_support::alive(pid)) << "process " << pid << " outlived its test";
    for (pid_t pid : started) kill(pid, SIGKILL);  // a failed run leaves nothing either
}
