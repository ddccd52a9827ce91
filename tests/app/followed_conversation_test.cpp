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
using app::Tab;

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
    app::follow_conversation(tab, "new", sent);
    EXPECT_EQ(app::followed_id(tab), "new");
    EXPECT_EQ(tab.session_id, "bound");
    EXPECT_FALSE(tab.unrecorded);
    EXPECT_FALSE(tab.answered);
    // Back in the bound one (/resume), it is followed as before.
    app::follow_conversation(tab, "bound", sent);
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
        {"read from within a large file that found no entry with a time (nothing is known)",
         {Event{Kind::Answer, 0}},
         true,
         false},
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

// Another file that records the tab's message is where its agent went only where that is sure: a
// new file begun by the command sent, the conversation "/resume <id>" named, or, for a message,
// once the followed file missed it for its moment and took none of the agent's entries since (an
// agent at work queues what is typed and records it when its work is done).
TEST(FollowedConversation, AnotherFileIsTakenOnlyWhereTheAgentSurelyWent) {
    struct Case {
        const char* what;
        std::vector<const char*> typed;  // each sent with Enter, the last one looked for
        std::vector<std::int64_t> since;  // entries of the agent's in the followed file, s after it
        bool at_once;                     // sure at once
        bool after_its_moment;            // sure once the followed file had its moment
    };
    const Case cases[] = {
        {"a message, the followed file quiet", {"yes"}, {}, false, true},
        {"a message while the agent works on in the followed file", {"yes"}, {1, 5, 9, 12}, false, false},
        {"a message after a step stamped before it", {"yes"}, {-1}, false, true},
        {"a command that begins a new file", {"/clear"}, {}, true, true},
        {"a message after /resume <id>", {"/resume 0f0e0d0c", "carry on"}, {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint64_t clock = term::now_ms();
        const std::uint64_t sent = clock;
        app::Tab tab = agent_tab(clock);
        std::vector<Event> events{Event{Kind::Sent, sent - 60 * kSecond, "hello"},
                                  Event{Kind::Answer, sent - 59 * kSecond}};
        tab.answered = file(events);
        for (const char* text : c.typed) {
            tab.terminal->write(std::string(text) + "\r");
            app::judge_sent(tab, sent);
        }
        ASSERT_TRUE(app::message_to_find(tab));
        const Tab::Unrecorded message = *app::message_to_find(tab);
        EXPECT_EQ(message.text, c.typed.back());
        EXPECT_EQ(app::surely_went(tab, message), c.at_once);

        for (std::int64_t s : c.since) events.push_back(Event{Kind::Answer, std::uint64_t(std::int64_t(sent) + s * 1000)});
        tab.answered = file(events);
        app::judge_sent(tab, sent + 13 * kSecond);
        EXPECT_EQ(app::misses_sent(tab, sent + 13 * kSecond), c.after_its_moment);
        ASSERT_TRUE(app::message_to_find(tab));
        EXPECT_EQ(app::surely_went(tab, *app::message_to_find(tab)), c.after_its_moment);
    }
}

// "/resume <id>" itself is recorded nowhere: the next message is looked for in that conversation.
// Where the followed file records that message after all, the agent took up no other.
TEST(FollowedConversation, ResumeNamesTheConversationOnlyUntilTheFollowedFileRecordsAMessage) {
    std::uint64_t clock = term::now_ms();
    const std::uint64_t sent = clock;
    app::Tab tab = agent_tab(clock);
    tab.answered = file({Event{Kind::Sent, sent - 60 * kSecond, "hello"}, Event{Kind::Answer, sent - 59 * kSecond}});
    tab.terminal->write("/resume 0f0e0d0c\r");
    app::judge_sent(tab, sent);
    EXPECT_EQ(tab.resume_typed, "0f0e0d0c");
    EXPECT_FALSE(app::message_to_find(tab));

    tab.terminal->write("carry on\r");
    tab.answered = file({Event{Kind::Sent, sent - 60 * kSecond, "hello"}, Event{Kind::Answer, sent - 59 * kSecond},
                         Event{Kind::Sent, sent + kSecond, "carry on"}});
    app::judge_sent(tab, sent + 2 * kSecond);
    EXPECT_TRUE(tab.resume_typed.empty());
    EXPECT_FALSE(app::message_to_find(tab));
}

// A conversation taken up holds what it recorded before the message that brought the tab there: a
// limit of two weeks ago is history, one that answers that message is the tab's.
TEST(FollowedConversation, ALimitRecordedBeforeTheMessageThatBroughtTheTabThereIsHistory) {
    constexpr std::uint64_t kDay = 24 * 3600 * kSecond;
    struct Case {
        const char* what;
        std::int64_t limit_at_s;  // against the message that brought the tab there
        bool current;
    };
    const Case cases[] = {
        {"two weeks before", -14 * std::int64_t(kDay / kSecond), false},
        {"a minute before", -60, false},
        {"in answer to it", 6, true},
    };
    std::uint64_t clock = term::now_ms();
    const std::uint64_t sent = clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::Tab tab = agent_tab(clock);
        app::follow_conversation(tab, "older", sent);
        Event limit{Kind::Limit, std::uint64_t(std::int64_t(sent) + c.limit_at_s * 1000), "You've hit your limit"};
        std::vector<Event> events{Event{Kind::Sent, sent - 15 * kDay, "an older task"}};
        if (c.limit_at_s < 0) events.push_back(limit);
        events.push_back(Event{Kind::Sent, sent, "carry on"});
        if (c.limit_at_s > 0) events.push_back(limit);
        tab.answered = file(events);
        EXPECT_EQ(app::current_limit(tab) != nullptr, c.current);
    }
    // The bound conversation as the agent started with it keeps its limit.
    app::Tab bound = agent_tab(clock);
    bound.answered = file({Event{Kind::Limit, sent - 15 * kDay, "You've hit your limit"}});
    EXPECT_NE(app::current_limit(bound), nullptr);
}
