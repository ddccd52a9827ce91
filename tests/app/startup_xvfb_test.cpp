// The real program on a data folder whose state.json is not a file it can use: a pipe nobody
// writes, a link to an endless device, a file far too large. None of them holds up the start; the
// window says what happened and keeps the file aside; and a quit signal sent while the program is
// still starting ends it as a quit does, unless the program was started ignoring it. A state.json
// holding numbers no window can show starts as one holding the nearest it can.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "app/board/board_reach.h"
#include "app/save_file.h"
#include "app/setting_ranges.h"
#include "support/eventually.h"
#include "support/fake_agents.h"
#include "support/program.h"
#include "support/screenshot_runner.h"
#include "support/temp_home.h"
#include "term/grid_limits.h"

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

// Numbers a hand or another version left in state.json that no window can show: a board card of a
// billion units (its terminal asked for 65,535 × 65,535 cells and the start died of it, every
// time), text sizes of a billion points (blank panes, hundreds of megabytes). The program starts,
// its first frame starts the agent on a grid it can hold, and the file stays one it reads, with
// the nearest numbers it can show.
TEST(StartUpProgram, NumbersNoWindowCanShowAreTakenAtTheNearestItCan) {
    if (!testing_support::have_display()) GTEST_SKIP() << "no display";
    struct Case {
        const char* what;
        const char* settings;  // added to the settings
        const char* card;      // the agent's card and the shell's, each {x, y, w, h}
        std::function<void(const app::SaveFile&)> check;
    } cases[] = {
        {"a card of 1e9 × 1e9", "", R"("x":0,"y":0,"w":1e9,"h":1e9)",
         [](const app::SaveFile& f) {
             for (const auto& c : f.projects.at(0).board.cards) {
                 EXPECT_EQ(c.w, app::board::kCardMaxSide);
                 EXPECT_EQ(c.h, app::board::kCardMaxSide);
             }
         }},
        {"a card of 3e38 at 3e38", "", R"("x":3e38,"y":-3e38,"w":3e38,"h":3e38)",
         [](const app::SaveFile& f) {
             for (const auto& c : f.projects.at(0).board.cards) {
                 EXPECT_EQ(c.x, app::board::kBoardReach);
                 EXPECT_EQ(c.y, -app::board::kBoardReach);
                 EXPECT_EQ(c.w, app::board::kCardMaxSide);
             }
         }},
        {"a text size of 1e9", R"(,"ui_size":1e9)", R"("x":0,"y":0,"w":760,"h":480)",
         [](const app::SaveFile& f) { EXPECT_EQ(f.settings.ui_size, app::kUiSizeMax); }},
        {"a terminal text size of 1e9", R"(,"term_size":1e9)", R"("x":0,"y":0,"w":760,"h":480)",
         [](const app::SaveFile& f) { EXPECT_EQ(f.settings.term_size, app::kTermSizeMax); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempHome home;
        const fs::path folder = home.root() / "site", log = home.root() / "log", records = home.home() / ".fake-agents";
        fs::create_directories(folder);
        const fs::path state = testing_support::write_file(
            home.data() / "state.json",
            R"({"settings":{"confirm_quit":false,"claude_cmd":")" + testing_support::fake_agent("claude").string() +
                R"(")" + c.settings + R"(},"projects":[{"name":"site","path":")" + folder.string() +
                R"(","canvas":true,"tabs":[{"id":1,"title":"Claude 1","kind":"Claude"},)"
                R"({"id":2,"title":"Shell 2","kind":"Shell"}],"board":{"cards":[{"id":1,)" +
                c.card + R"(},{"id":2,)" + c.card + "}]}}]}");
        const pid_t pid = testing_support::start_program(home, log);
        ASSERT_GT(pid, 0);

        // The agent's tab starts in a frame: the window got that far, on a grid its terminal holds.
        // (A version check runs it too, without a terminal.)
        std::optional<testing_support::FakeRun> tab;
        ASSERT_TRUE(eventually(
            [&] {
                for (const auto& run : testing_support::fake_runs(records, "claude"))
                    if (!run.size.empty()) tab = run;
                return tab || testing_support::ended(pid);
            },
            std::chrono::seconds(60)))
            << read_file(log);
        ASSERT_TRUE(tab) << "the program ended before its first frame\n" << read_file(log);
        int rows = 0, cols = 0;
        ASSERT_EQ(std::sscanf(tab->size.c_str(), "%d %d", &rows, &cols), 2) << tab->size;
        EXPECT_GE(rows, 3);
        EXPECT_LE(rows, term::kMaxRows);
        EXPECT_GE(cols, 10);
        EXPECT_LE(cols, term::kMaxCols);

        ASSERT_TRUE(quit_signals_caught(pid)) << read_file(log);
        ::kill(pid, SIGTERM);
        const std::optional<int> code = end_of(pid, log);
        if (!code) continue;
        EXPECT_EQ(*code, 0) << read_file(log);

        // Nothing was set aside: the file was one to use, and the one saved reads with what was shown.
        for (const auto& e : fs::directory_iterator(home.data()))
            EXPECT_FALSE(e.path().filename().string().starts_with("state-unreadable-")) << e.path();
        std::string error;
        const std::optional<app::SaveFile> saved = app::read_state(read_file(state), &error);
        ASSERT_TRUE(saved) << error;
        ASSERT_EQ(saved->projects.size(), 1u);
        EXPECT_EQ(saved->projects[0].board.cards.size(), 2u);
        c.check(*saved);
    }
}
