// The exit's wait for what the program started: sessions with jobs that ignore hang-ups.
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
using namespace std::chrono_literals;
using testing_support::alive;
using testing_support::eventually;

struct Session {
    pid_t leader = 0;
    std::optional<Detached> child;
    std::vector<pid_t> members;  // leader, its nohup job, a job that ignores HUP and TERM
};

// A session like a tab's: its leader and two jobs, none of which a hang-up ends.
Session start_session(const std::filesystem::path& marks) {
    std::filesystem::remove(marks);
    Command c({"bash", "-c",
               "trap '' HUP TERM; echo $$ > " + marks.string() +
                   "; nohup sleep 311 >/dev/null 2>&1 & echo $! >> " + marks.string() +
                   "; (exec sleep 312) & echo $! >> " + marks.string() + "; exec sleep 313"});
    c.new_session = true;
    Session s;
    s.child = start_detached(c);
    if (!s.child) return s;
    s.leader = s.child->pid();
    eventually([&] {
        std::ifstream in(marks);
        s.members.clear();
        int pid = 0;
        while (in >> pid) s.members.push_back(pid);
        return s.members.size() == 3;
    });
    kill(-s.leader, SIGHUP);  // what a hang-up sends: ignored by all three
    return s;
}

std::filesystem::path marks_file(const char* name) {
    return std::filesystem::temp_directory_path() / ("exit-wait-" + std::to_string(getpid()) + "-" + name);
}

// On a clock of the test's own: each set is killed at its own kill time, however far past the
// others that is; until then the wait only watches it.
TEST(ExitWait, EachSetIsKilledFromItsOwnKillTime) {
    Session early = start_session(marks_file("early")), late = start_session(marks_file("late"));
    ASSERT_EQ(early.members.size(), 3u);
    ASSERT_EQ(late.members.size(), 3u);
    const auto t0 = Clock::now();
    auto now = t0;
    bool late_kept_until_its_time = true;
    WaitClock clock{[&] { return now; },
                    [&](std::chrono::milliseconds) {
                        if (now < t0 + 10s)
                            for (pid_t p : late.members) late_kept_until_its_time &= alive(p);
                        now += 100ms;
                    }};
    std::vector<Owned> owned{{{early.leader}, {}, t0}, {{late.leader}, {}, t0 + 10s}};
    EXPECT_TRUE(wait_gone(owned, 1h, clock));  // the linger only stops a hung test
    EXPECT_GE(now, t0 + 10s);
    EXPECT_TRUE(late_kept_until_its_time);
    for (const Session* s : {&early, &late})
        for (pid_t p : s->members) EXPECT_FALSE(alive(p)) << p;
    for (const char* name : {"early", "late"}) std::filesystem::remove(marks_file(name));
}

TEST(ExitWait, NothingOwnedIsGoneAtOnce) {
    EXPECT_TRUE(wait_gone({}, 0ms));
    EXPECT_TRUE(wait_gone({{{}, {}, Clock::now() + 1h}}, 0ms));
}

// The program ends right after finish_stops: what a hang-up left in its grace is dead by then,
// not left to a thread that ends with the program.
TEST(ExitWait, FinishStopsKillsBeforeItReturns) {
    Session s = start_session(marks_file("finish"));
    ASSERT_EQ(s.members.size(), 3u);
    s.child->stop(3'600'000);  // an hour's grace
    for (pid_t p : s.members) EXPECT_TRUE(alive(p)) << p;
    finish_stops();
    for (pid_t p : s.members) EXPECT_FALSE(alive(p)) << p;
    std::filesystem::remove(marks_file("finish"));
}

}  // namespace
}  // namespace process
