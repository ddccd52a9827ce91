// The exit's wait for what the program started: a session with a job that ignores hang-ups.
#include "process/exit_wait.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>

#include "process/runner.h"
#include "support/eventually.h"

namespace process {
namespace {

using Clock = std::chrono::steady_clock;
using testing_support::alive;
using testing_support::eventually;

struct Session {
    pid_t leader = 0;
    std::vector<pid_t> members;  // leader, its nohup job, a job that ignores HUP and TERM
};

// A session like a tab's: its leader and two jobs, none of which a hang-up ends.
Session start_session(const std::filesystem::path& marks) {
    Command c({"bash", "-c",
               "trap '' HUP TERM; echo $$ > " + marks.string() +
                   "; nohup sleep 311 >/dev/null 2>&1 & echo $! >> " + marks.string() +
                   "; (exec sleep 312) & echo $! >> " + marks.string() + "; exec sleep 313"});
    c.new_session = true;
    auto child = start_detached(c);
    Session s;
    if (!child) return s;
    s.leader = child->pid();
    eventually([&] {
        std::ifstream in(marks);
        s.members.clear();
        int pid = 0;
        while (in >> pid) s.members.push_back(pid);
        return s.members.size() == 3;
    });
    return s;
}

TEST(ExitWait, KillsWhatIgnoresTheHangUpOnlyFromItsKillTime) {
    auto marks = std::filesystem::temp_directory_path() / ("exit-wait-" + std::to_string(getpid()));
    for (bool kill_now : {false, true}) {
        std::filesystem::remove(marks);
        Session s = start_session(marks);
        ASSERT_EQ(s.members.size(), 3u);
        kill(-s.leader, SIGHUP);
        auto now = Clock::now();
        Owned owned{{s.leader}, {}};
        if (!kill_now) {
            // Before its kill time the wait only watches.
            EXPECT_FALSE(wait_gone(owned, now + std::chrono::hours(1), now + std::chrono::milliseconds(50)));
            for (pid_t p : s.members) EXPECT_TRUE(alive(p)) << p;
            now = Clock::now();
        }
        EXPECT_TRUE(wait_gone(owned, now, now + std::chrono::seconds(20)));
        for (pid_t p : s.members) EXPECT_FALSE(alive(p)) << p;
    }
    std::filesystem::remove(marks);
}

TEST(ExitWait, NothingOwnedIsGoneAtOnce) {
    auto now = Clock::now();
    EXPECT_TRUE(wait_gone({}, now, now));
}

}  // namespace
}  // namespace process
