/*
 * Drives KeepAwake with explicit millisecond timestamps instead of a clock. update(wanted, now)
 * starts or stops the inhibitor command and restarts it after it dies. It holds back for
 * kBackOffMs when the command dies at once, and a command that cannot start leaves it not running.
 */
#include <gtest/gtest.h>

#include "support/eventually.h"

#include <signal.h>

#include <chrono>
#include <thread>

#include "keep_awake/keep_awake.h"

using testing_support::eventually;

TEST(KeepAwake, HeldWhileWantedAndRestartedWhenKilled) {
    // sleep 1000 outlives the test, so the only way it ends early is the kill below.
    keep_awake::KeepAwake awake({"sleep", "1000"});
    awake.update(false, 0);
    EXPECT_FALSE(awake.running());
    awake.update(true, 1'000);
    ASSERT_TRUE(awake.running());

    // Killed from outside after running a while: started again on the next look.
    kill(*awake.pid(), SIGKILL);
    ASSERT_TRUE(eventually([&] { return !awake.running(); }));
    awake.update(true, 31'000);
    EXPECT_TRUE(awake.running());

    awake.update(false, 32'000);
    EXPECT_FALSE(awake.running());
}

TEST(KeepAwake, AnInhibitorThatDiesAtOnceBacksOff) {
    keep_awake::KeepAwake awake({"false"});
    awake.update(true, 10'000);
    ASSERT_TRUE(eventually([&] { return !awake.running(); }));
    awake.update(true, 10'500);  // died within the first moments: no restart storm
    EXPECT_FALSE(awake.running());
    // Even one millisecond short of kBackOffMs after the previous look, no restart is made.
    awake.update(true, 10'500 + keep_awake::KeepAwake::kBackOffMs - 1);
    EXPECT_FALSE(awake.running());

    // A command that cannot be run just leaves running() false, with no exception escaping update.
    keep_awake::KeepAwake missing({"/nonexistent/inhibitor"});
    missing.update(true, 0);
    EXPECT_FALSE(missing.running());
}
