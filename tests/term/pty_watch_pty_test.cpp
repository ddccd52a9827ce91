// The reader's wait on a real pseudo-terminal pair.
#include "term/pty_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace term {
namespace {

class PtyWatchPty : public ::testing::Test {
protected:
    void SetUp() override {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        child_side_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(child_side_, 0);
        termios raw{};
        ASSERT_EQ(tcgetattr(child_side_, &raw), 0);
        cfmakeraw(&raw);
        ASSERT_EQ(tcsetattr(child_side_, TCSANOW, &raw), 0);
        wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        ASSERT_GE(wake_, 0);
    }
    void TearDown() override {
        for (int fd : {master_, child_side_, wake_})
            if (fd >= 0) close(fd);
    }
    void child_writes(const std::string& bytes) const {
        ASSERT_EQ(write(child_side_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    std::string read_until_empty() const {
        std::string got;
        char block[4096];
        for (;;) {
            ssize_t n = read(master_, block, sizeof block);
            if (n > 0)
                got.append(block, size_t(n));
            else if (!(n < 0 && errno == EINTR))
                return got;
        }
    }

    int master_ = -1, child_side_ = -1, wake_ = -1;
};

TEST_F(PtyWatchPty, OutputIsReportedOnceUntilMoreArrives) {
    PtyWatch watch(master_, wake_);
    ASSERT_TRUE(watch.ok());
    child_writes("one");
    PtyWatch::Ready first = watch.wait(5000);
    EXPECT_TRUE(first.output);
    EXPECT_FALSE(first.hangup);
    EXPECT_EQ(read_until_empty(), "one");
    // Read until empty, nothing new: the wait does not report the same output again.
    PtyWatch::Ready idle = watch.wait(50);
    EXPECT_FALSE(idle.output || idle.woken || idle.failed);
    child_writes("two");
    EXPECT_TRUE(watch.wait(5000).output);
    EXPECT_EQ(read_until_empty(), "two");
}

TEST_F(PtyWatchPty, TheLastOutputAndTheHangupComeAsOneReport) {
    PtyWatch watch(master_, wake_);
    ASSERT_TRUE(watch.ok());
    // Both arrive before the wait looks: one report, which has to say the other side is gone,
    // as no later one will.
    child_writes("bye");
    close(child_side_);
    child_side_ = -1;
    PtyWatch::Ready last = watch.wait(5000);
    EXPECT_TRUE(last.output);
    EXPECT_TRUE(last.hangup);
}

TEST_F(PtyWatchPty, AWakeUpIsReportedAndTakenAway) {
    PtyWatch watch(master_, wake_);
    ASSERT_TRUE(watch.ok());
    uint64_t one = 1;
    ASSERT_EQ(write(wake_, &one, sizeof one), ssize_t(sizeof one));
    PtyWatch::Ready woken = watch.wait(5000);
    EXPECT_TRUE(woken.woken);
    EXPECT_FALSE(woken.output);
    EXPECT_FALSE(watch.wait(50).woken);
}

TEST_F(PtyWatchPty, RoomIsReportedOnlyWhileAsked) {
    PtyWatch watch(master_, wake_);
    ASSERT_TRUE(watch.ok());
    // The pty can take input now: asked, the wait says so; not asked, it does not.
    watch.want_room(true);
    EXPECT_TRUE(watch.wait(5000).room);
    watch.want_room(false);
    EXPECT_FALSE(watch.wait(50).room);
}

TEST_F(PtyWatchPty, ABadDescriptorIsAFailedWatchWithItsReason) {
    PtyWatch watch(master_, -1);
    EXPECT_FALSE(watch.ok());
    EXPECT_EQ(errno, EBADF);
}

}  // namespace
}  // namespace term
