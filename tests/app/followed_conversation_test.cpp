// Which conversation file a tab follows: what was sent from it and never recorded in the followed
// file means the agent writes another; only a later message recorded there, or the other file
// found, ends that.
#include "app/followed_conversation.h"

#include <gtest/gtest.h>

#include "app/usage_limit_watch.h"
#include "term/clock.h"
#include "term/terminal.h"

using answers::Event;
using Kind = answers::Event::Kind;

namespace {

constexpr std::uint64_t kSecond = 1'000;

std::shared_ptr<const answers::Latest> file(const std::vector<Event>& events, bool from_middle = false) {
    auto latest = std::make_shared<answers::Latest>();
    for (const Event& e : events) latest->add(e);
    latest->from_middle = from_middle;
    if (from_middle && !events.empty()) latest->first_ms = events.front().at_ms;
    return latest;
}

app::Tab agent_tab(std::uint64_t& clock) {
    app::Tab tab;
    tab.session_id = "bound";
    tab.terminal = term::Terminal::demo("\u276f ");
    tab.terminal->set_clock([&clock] { return clock; });
    return tab;
}

}  // namespace

TEST(FollowedConversation, AMessageTheFileNeverRecordsWasWrittenElsewhere) {
    std::uint64_t clock = term::now_ms();
    const std::uint64_t sent = clock;
    app::Tab tab = agent_tab(clock);
    const Event hello{Kind::Sent, sent - 60 * kSecond, "hello"};
    const Event answer{Kind::Answer, sent - 59 * kSecond};
    tab.answered = file({hello, answer});
    tab.terminal->write("fix it again\r");

    // Looked for at once; the followed file still tells while it may yet record it.
    app::judge_sent(tab, sent + kSecond);
    ASSERT_TRUE(app::message_to_find(tab));
    EXPECT_EQ(app::message_to_find(tab)->text, "fix it again");
    EXPECT_FALSE(tab.unrecorded);

    // Never recorded: the agent writes elsewhere, also after an Enter that sends nothing.
    app::judge_sent(tab, sent + 11 * kSecond);
    EXPECT_TRUE(tab.unrecorded);
    clock = sent + 12 * kSecond;
    tab.terminal->write("\r");
    app::judge_sent(tab, sent + 12 * kSecond);
    EXPECT_TRUE(tab.unrecorded);
    EXPECT_FALSE(app::answers_recorded(tab));
    ASSERT_TRUE(app::message_to_find(tab));
    EXPECT_EQ(app::message_to_find(tab)->text, "fix it again");

    // The file that records it is followed from now on; the bound id stays.
    app::follow_conversation(tab, "new");
    EXPECT_EQ(app::followed_id(tab), "new");
    EXPECT_EQ(tab.session_id, "bound");
    EXPECT_FALSE(tab.unrecorded);
    EXPECT_FALSE(tab.answered);
    // Back in the bound one (/resume), it is followed as before.
    app::follow_conversation(tab, "bound");
    EXPECT_FALSE(tab.conversation);
}

TEST(FollowedConversation, AMessageRecordedLaterMakesTheFollowedFileCurrentAgain) {
    struct Case {
        const char* what;
        std::vector<Event> later;  // what the followed file records after the message
        bool from_middle;
        bool current;
    };
    std::uint64_t clock = term::now_ms();
    const std::uint64_t sent = clock;
    const Case cases[] = {
        {"nothing", {}, false, false},
        {"an answer only", {Event{Kind::Answer, sent + 20 * kSecond}}, false, false},
        {"a message sent after it", {Event{Kind::Sent, sent + 20 * kSecond, "again"}}, false, true},
        {"read from within a large file that begins after it (what lies before is unknown)",
         {Event{Kind::Answer, sent + kSecond}},
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::Tab tab = agent_tab(clock);
        std::vector<Event> events{Event{Kind::Sent, sent - 60 * kSecond, "hello"},
                                  Event{Kind::Answer, sent - 59 * kSecond}};
        if (c.from_middle) events.clear();
        tab.answered = file(events);
        clock = sent;
        tab.terminal->write("fix it again\r");
        if (!c.from_middle) {
            app::judge_sent(tab, sent + 11 * kSecond);
            ASSERT_TRUE(tab.unrecorded);
        }
        events.insert(events.end(), c.later.begin(), c.later.end());
        tab.answered = file(events, c.from_middle);
        app::judge_sent(tab, sent + 30 * kSecond);
        EXPECT_EQ(!tab.unrecorded, c.current);
        EXPECT_EQ(!app::message_to_find(tab), c.current);
    }
}
