// The one-shot reply channel of a tool call: a caller that stops waiting gets nothing done for
// it, and an answer promised before it acts is waited for.
#include "workers/call.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;
using nlohmann::json;

TEST(Reply, AWithdrawnCallCanNeitherBePromisedNorAnswered) {
    workers::ReplyReceiver receiver;
    workers::ReplySender sender = receiver.sender();
    EXPECT_TRUE(sender.waited_for());
    receiver.withdraw();
    EXPECT_FALSE(sender.waited_for());
    EXPECT_FALSE(sender.claim());
    EXPECT_FALSE(sender.send(json{{"worker_id", 3}}));
    EXPECT_FALSE(receiver.wait_for(1h));  // returns at once
}

TEST(Reply, APromisedAnswerIsWaitedForWhateverTheLimitAndTheCallerSay) {
    workers::ReplyReceiver receiver;
    workers::ReplySender sender = receiver.sender();
    ASSERT_TRUE(sender.claim());
    receiver.withdraw();  // too late: the worker is being made
    EXPECT_TRUE(sender.waited_for());
    std::thread ui([&] {
        std::this_thread::sleep_for(20ms);
        sender.send(json{{"worker_id", 3}});
    });
    auto answer = receiver.wait_for(1ms, [] { return true; }, 1ms);
    ui.join();
    ASSERT_TRUE(answer);
    EXPECT_EQ(std::get<json>(*answer), (json{{"worker_id", 3}}));
}

TEST(Reply, AWaitEndsWhenTheCallerLeaves) {
    workers::ReplyReceiver receiver;
    workers::ReplySender sender = receiver.sender();
    std::atomic<int> asked = 0;
    auto answer = receiver.wait_for(1h, [&] { return ++asked == 3; }, 1ms);
    EXPECT_FALSE(answer);
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(sender.waited_for());
    EXPECT_FALSE(sender.claim());
}
