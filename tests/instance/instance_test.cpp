// One running copy per data folder, checked with real processes racing for one folder.
#include "instance/instance.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "support/eventually.h"
#include "support/temp_home.h"

namespace {

using namespace std::chrono_literals;
using instance::Outcome;

char letter(Outcome o) { return o == Outcome::First ? 'F' : o == Outcome::BroughtForward ? 'B' : 'A'; }

// A child process that claims the folder, writes its outcome's letter to `report`, and, when it
// holds the folder, keeps it until `release` closes.
pid_t claimer(const std::filesystem::path& dir, const int (&report)[2], const int (&release)[2]) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    close(report[0]);
    close(release[1]);
    instance::Claim claim = instance::claim(dir, [] {}, 2s);
    char c = letter(claim.outcome);
    (void)!write(report[1], &c, 1);
    if (claim.outcome == Outcome::First) {
        char ignored;
        (void)!read(release[0], &ignored, 1);  // returns when the parent closes its end
    }
    _exit(0);
}

int exit_code(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

TEST(Instance, TwoProcessesStartedTogetherLeaveExactlyOneHolder) {
    testing_support::TempHome home;
    for (int round = 0; round < 40; ++round) {
        int report[2], release[2];
        ASSERT_EQ(pipe(report), 0);
        ASSERT_EQ(pipe(release), 0);
        pid_t a = claimer(home.data(), report, release);
        pid_t b = claimer(home.data(), report, release);
        close(report[1]);
        close(release[0]);
        char got[2] = {};
        ASSERT_EQ(read(report[0], &got[0], 1), 1);
        ASSERT_EQ(read(report[0], &got[1], 1), 1);
        close(release[1]);
        close(report[0]);
        EXPECT_EQ(exit_code(a), 0);
        EXPECT_EQ(exit_code(b), 0);
        std::string seen(got, 2);
        std::sort(seen.begin(), seen.end());
        // The later one reached the holder and asked for its window.
        EXPECT_EQ(seen, "BF") << "round " << round;
    }
}

TEST(Instance, ASecondStartBringsTheWindowForwardOnce) {
    testing_support::TempHome home;
    std::atomic<int> shown{0};
    instance::Claim first = instance::claim(home.data(), [&] { ++shown; });
    ASSERT_EQ(first.outcome, Outcome::First);
    ASSERT_TRUE(first.running);
    pid_t second = fork();
    if (second == 0) _exit(int(instance::claim(home.data(), [] {}, 2s).outcome));
    EXPECT_EQ(exit_code(second), int(Outcome::BroughtForward));
    EXPECT_EQ(shown.load(), 1);

    // Once the holder has gone the folder is free again, socket and lock file left or not.
    first.running.reset();
    EXPECT_EQ(instance::claim(home.data(), [] {}).outcome, Outcome::First);
}

TEST(Instance, AHolderThatStopsAnsweringIsReportedAfterThePatience) {
    testing_support::TempHome home;
    std::filesystem::create_directories(home.data());
    // Another open file of the same lock: held, and no one listens.
    int fd = open((home.data() / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_EQ(instance::claim(home.data(), [] {}, 200ms).outcome, Outcome::AlreadyRunning);
    // A holder that lets go while the later start still waits is succeeded.
    std::thread later([fd] {
        std::this_thread::sleep_for(100ms);
        close(fd);
    });
    EXPECT_EQ(instance::claim(home.data(), [] {}, 10s).outcome, Outcome::First);
    later.join();
}

TEST(Instance, ACopyThatDiedOrLeftChildrenBehindDoesNotHoldTheFolder) {
    testing_support::TempHome home;
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t holder = fork();
    if (holder == 0) {
        instance::Claim claim = instance::claim(home.data(), [] {});
        // An agent the copy started outlives it.
        pid_t agent = fork();
        if (agent == 0) {
            execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
            _exit(127);
        }
        (void)!write(report[1], &agent, sizeof agent);
        raise(SIGKILL);  // no clean-up at all
    }
    close(report[1]);
    pid_t agent = 0;
    ASSERT_EQ(read(report[0], &agent, sizeof agent), ssize_t(sizeof agent));
    close(report[0]);
    EXPECT_EQ(exit_code(holder), -1);
    EXPECT_TRUE(testing_support::alive(agent));
    EXPECT_TRUE(std::filesystem::exists(home.data() / "instance.sock"));

    std::atomic<int> shown{0};
    instance::Claim next = instance::claim(home.data(), [&] { ++shown; }, 2s);
    EXPECT_EQ(next.outcome, Outcome::First);
    kill(agent, SIGKILL);
    // The stale socket was replaced by a live one.
    pid_t second = fork();
    if (second == 0) _exit(int(instance::claim(home.data(), [] {}, 2s).outcome));
    EXPECT_EQ(exit_code(second), int(Outcome::BroughtForward));
    EXPECT_EQ(shown.load(), 1);
}

TEST(Instance, ADataFolderTooDeepForASocketAddressStillAnswers) {
    testing_support::TempHome home;
    const auto deep = home.data() / std::string(60, 'a') / std::string(60, 'b');
    instance::Claim first = instance::claim(deep, [] {});
    ASSERT_EQ(first.outcome, Outcome::First);
    EXPECT_TRUE(std::filesystem::exists(deep / "instance.sock"));
    pid_t second = fork();
    if (second == 0) _exit(int(instance::claim(deep, [] {}, 2s).outcome));
    EXPECT_EQ(exit_code(second), int(Outcome::BroughtForward));
}
