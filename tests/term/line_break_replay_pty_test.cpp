// The real claude taking a backslash before Enter as a line break in its input, its screens played
// on a real terminal with the keys typed when they were: no turn and no work of its own, until an
// Enter without it sends the whole draft.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/eventually.h"
#include "support/recordings.h"
#include "support/replay_terminal.h"
#include "term/terminal.h"

namespace {

using testing_support::eventually;
using testing_support::Recorded;

TEST(LineBreakReplay, ClaudesBackslashBeforeEnterSendsNothing) {
    struct Case {
        const char* recording;
        const char* last_shown;  // once it shows, the play is over
        bool sent;               // its last Enter sends the draft
    } cases[] = {
        {"claude_backslash_draft", "third", false},
        {"claude_backslash_sent", "Carrying on.", true},
    };
    const auto folder = std::filesystem::temp_directory_path() / ("qm-line-break-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recording);
        auto terminal = testing_support::spawn_replay(c.recording, folder.string());
        testing_support::follow_sizes(*terminal, c.recording);
        const term::Turn before = terminal->last_turn();
        const auto start = std::chrono::steady_clock::now();
        std::uint64_t own_work = 0;
        bool entered = false;
        for (const Recorded& r : testing_support::read_recording(c.recording)) {
            if (r.kind != Recorded::Kind::Input) continue;
            std::this_thread::sleep_until(start + std::chrono::milliseconds(r.ms));
            if (r.bytes == "\r" && !entered) {
                entered = true;
                own_work = terminal->last_own_work_ms();
            }
            terminal->write(r.bytes);
        }
        ASSERT_TRUE(entered);
        ASSERT_TRUE(eventually([&] { return terminal->screen_text().find(c.last_shown) != std::string::npos; }))
            << terminal->screen_text();
        if (c.sent) {
            EXPECT_NE(terminal->last_turn().serial, before.serial);
            // (after the line feed follow_sizes types for the replayer)
            EXPECT_EQ(terminal->last_turn().typed, "\nfirst line\nsecond line\nthird");
            EXPECT_GT(terminal->last_own_work_ms(), own_work);
        } else {
            // Its footer changes for a few seconds after a line break: no work either.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            EXPECT_EQ(terminal->last_turn().serial, before.serial);
            EXPECT_EQ(terminal->last_own_work_ms(), own_work);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace
