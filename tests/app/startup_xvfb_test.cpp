// The real program on a data folder whose state.json is not a file it can use: a pipe nobody
// writes, a link to an endless device, a file far too large. None of them holds up the start; the
// window says what happened and keeps the file aside; and a quit signal sent while the program is
// still starting ends it as a quit does, unless the program was started ignoring it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/save_file.h"
#include "support/eventually.h"
#include "support/program.h"
#include "support/screenshot_runner.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using testing_support::eventually;
using testing_support::read_file;

// Whether a process catches (field "SigCgt") or ignores ("SigIgn") a signal.
bool in_signal_set(pid_t pid, const std::string& field, int sig) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(field + ":"))
            return (std::stoull(line.substr(field.size() + 1), nullptr, 16) >> (sig - 1)) & 1;
    return false;
}

// The quit signals are caught once main has begun: from then on they are the program's to take.
bool quit_signals_caught(pid_t pid) { return in_signal_set(pid, "SigCgt", SIGTERM); }

// Waits for the end of a program told to quit; its exit code, none (and it is killed) when it
// still runs after a minute.
std::optional<int> end_of(pid_t pid, const fs::path& log) {
    std::optional<int> code;
    if (eventually([&] { return (code = testing_support::ended(pid)).has_value(); }, std::chrono::seconds(60)))
        return code;
    ADD_FAILURE() << "still running a minute after the quit signal\n" << read_file(log);
    ::kill(pid, SIGKILL);
    while (!testing_support::ended(pid)) ::usleep(10'000);
    return std::nullopt;
}

}  // namespace

TEST(StartUpProgram, StateFilesThatAreNotPlainFilesNeitherHoldTheStartNorKeepAQuitOut) {
    if (!testing_support::have_display()) GTEST_SKIP() << "no display";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* problem;
        fs::file_type kept;
    } cases[] = {
        {"a pipe nobody writes", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "it is not a plain file", fs::file_type::fifo},
        {"a link to an endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "it is not a plain file", fs::file_type::symlink},
        {"300 MB", [](const fs::path& p) { std::ofstream(p) << "{"; fs::resize_file(p, 300u << 20); },
         "the file is larger than 16 MB", fs::file_type::regular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempHome home;
        const fs::path state = home.data() / "state.json", log = home.root() / "log";
        c.make(state);
        const pid_t pid = testing_support::start_program(home, log);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(eventually([&] { return quit_signals_caught(pid) || testing_support::ended(pid); }));
        ::kill(pid, SIGTERM);
        const std::optional<int> code = end_of(pid, log);
        if (!code) continue;
        EXPECT_EQ(*code, 0) << read_file(log);

        EXPECT_NE(read_file(log).find("Quillmesh couldn't use its saved state (" + std::string(c.problem) + ")"),
                  std::string::npos)
            << read_file(log);
        std::vector<fs::path> kept;
        for (const auto& e : fs::directory_iterator(home.data()))
            if (e.path().filename().string().starts_with("state-unreadable-")) kept.push_back(e.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(fs::symlink_status(kept[0]).type(), c.kept);
        EXPECT_TRUE(app::read_state(read_file(state))) << "the quit saved a state of its own";
    }
}

// Started under nohup, or by a shell that ignores the interrupt for what it runs: the signal the
// program was started ignoring stays ignored (the kernel drops it as it is sent), and the other
// quit signals still quit.
TEST(StartUpProgram, AQuitSignalItWasStartedIgnoringStaysIgnored) {
    if (!testing_support::have_display()) GTEST_SKIP() << "no display";
    struct Case {
        const char* how;
        std::vector<std::string> launcher;
        int ignored;
    } cases[] = {
        {"nohup", {"nohup"}, SIGHUP},
        {"a shell ignoring the interrupt", {"/bin/sh", "-c", "trap '' INT; exec \"$0\""}, SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        testing_support::TempHome home;
        const fs::path log = home.root() / "log";
        const pid_t pid = testing_support::start_program(home, log, c.launcher);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(eventually([&] { return quit_signals_caught(pid) || testing_support::ended(pid); }));
        ::kill(pid, c.ignored);
        EXPECT_TRUE(in_signal_set(pid, "SigIgn", c.ignored));
        EXPECT_FALSE(in_signal_set(pid, "SigCgt", c.ignored));
        if (testing_support::ended(pid)) {
            ADD_FAILURE() << "the ignored signal ended it\n" << read_file(log);
            continue;
        }
        ::kill(pid, SIGTERM);
        const std::optional<int> code = end_of(pid, log);
        if (code) {
            EXPECT_EQ(*code, 0) << read_file(log);
        }
    }
}
