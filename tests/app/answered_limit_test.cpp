// A usage limit read from what the agent answered (its conversation file), step by step: a new
// limit is the newest limit answer, told once; its reset is the one recorded, else the shown time
// read against when it came; what the agent, the typed continue or the user sent after it, and
// what was answered to that, tell the rest.
#include <gtest/gtest.h>

#include <ctime>

#include "app/tab.h"
#include "app/usage_limit_watch.h"
#include "limits/limits.h"
#include "term/terminal.h"
#include "utf8_text/utf8_text.h"

using answers::Event;
using Kind = answers::Event::Kind;

namespace {

constexpr std::uint64_t kSecond = 1'000, kMinute = 60'000, kDay = 86'400'000;

struct AnsweredLimit : ::testing::Test {
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }
};

// 04:19 UTC on a day of 2030.
std::uint64_t moment(int hour, int minute, int second = 0) {
    std::tm t{};
    t.tm_year = 130;
    t.tm_mon = 5;
    t.tm_mday = 10;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return std::uint64_t(timegm(&t)) * 1000;
}

// A tab named "agent" whose terminal shows Claude's empty input line.
app::Tab agent_tab() {
    app::Tab tab;
    tab.title = "agent";
    tab.custom_title = true;
    tab.terminal = term::Terminal::demo("");
    tab.terminal->lock_screen()->feed("\u276f hello\r\n  Fake reply\r\n\r\n\u276f ");
    return tab;
}

// What the file holds after `events`.
std::shared_ptr<const answers::Latest> file(const std::vector<Event>& events) {
    auto latest = std::make_shared<answers::Latest>();
    for (const Event& e : events) latest->add(e);
    return latest;
}

// One look of the housekeeping: the file read, the continue typed when due.
struct Look {
    app::Tab& tab;
    std::vector<std::string>& notes;
    std::vector<std::string> typed = {};

    void at(std::uint64_t now, std::shared_ptr<const answers::Latest> latest) {
        tab.answered = std::move(latest);
        app::read_answered_limit(tab, now, notes);
        if (app::answered_continue_due(tab, now)) {
            tab.terminal->set_input_observer([this](std::string_view bytes) { typed.emplace_back(bytes); });
            app::continue_answered_limit(tab, now, notes);
        }
    }
};

}  // namespace

TEST_F(AnsweredLimit, ALimitIsTheAgentsNewestLimitAnswerAndItsResetTheOneItRecorded) {
    const std::uint64_t came = moment(4, 19, 3), reset = moment(9, 0, 17);
    const Event limit{Kind::Limit, came, "You've hit your 5-hour limit \u00b7 resets 9am (UTC)", reset};
    app::Tab tab = agent_tab();
    std::vector<std::string> notes;
    Look look{tab, notes};
    look.at(came + 200, file({Event{Kind::Sent, came - 5 * kSecond, "hello"}, limit}));
    EXPECT_EQ(notes, std::vector<std::string>{"agent hit its usage limit. It will continue at 09:00."});
    EXPECT_TRUE(tab.limit_waiting);
    EXPECT_EQ(tab.limit_reset_ms, reset) << "to the second";
    // Read again, and again after a restart of the watch: the same limit.
    look.at(came + 10 * kSecond, file({limit}));
    EXPECT_EQ(notes.size(), 1u);
    // Continued a minute after the recorded reset, not before.
    look.at(reset + kMinute - 1, file({limit}));
    EXPECT_TRUE(look.typed.empty());
    look.at(reset + kMinute, file({limit}));
    EXPECT_EQ(look.typed, std::vector<std::string>{"continue"});
}

// After a kept limit, what was sent and answered decides: the agent's own continue answered by the
// same limit for tomorrow is a new limit and nothing else; answered otherwise, it is continuing.
TEST_F(AnsweredLimit, WhatIsSentAfterTheLimitAndItsAnswerTellTheRest) {
    const std::uint64_t came = moment(0, 38, 45), reset = moment(0, 40, 0);
    const std::string words = "You've hit your 5-hour limit \u00b7 resets 12:40am (UTC)";
    const Event limit{Kind::Limit, came, words, reset};
    const Event own{Kind::OwnContinue, reset + 81 * kSecond};
    const Event typed{Kind::Sent, reset + kMinute + 300, "continue"};
    const Event user{Kind::Sent, reset - 30 * kSecond, "are you there?"};
    const std::string hit = "agent hit its usage limit. It will continue at 00:40.";
    const std::string tomorrow = "agent hit its usage limit. It will continue on Tue 11 Jun at 00:40.";
    const std::string going_on = "agent is continuing after its usage limit.";
    struct Case {
        const char* what;
        std::vector<Event> after;  // written after the limit, read at once by the next look
        std::vector<std::string> notes;
        bool waiting;
        std::uint64_t reset_kept;
        bool one_read = false;  // all of `after` read by one look
    } cases[] = {
        {"its own continue answered by the same limit for tomorrow",
         {own, Event{Kind::Limit, own.at_ms + 900, words, reset + kDay}}, {hit, tomorrow}, true, reset + kDay},
        {"the same, the new limit recording no reset: its shown time read against when it came",
         {own, Event{Kind::Limit, own.at_ms + 900, words, 0}}, {hit, tomorrow}, true, reset + kDay},
        {"its own continue answered", {own, Event{Kind::Answer, own.at_ms + 2 * kSecond}}, {hit, going_on}, false, reset},
        {"its own continue and the answer read in one go, its clock a little ahead of ours",
         {Event{Kind::OwnContinue, reset - 20 * kSecond}, Event{Kind::Answer, reset - 19 * kSecond}}, {hit, going_on}, false,
         reset, true},
        {"its own continue not answered yet: nothing", {own}, {hit}, true, reset},
        {"the user's message before the reset, answered: over, nothing told",
         {user, Event{Kind::Answer, user.at_ms + kSecond}}, {hit}, false, reset},
        {"a quote of a limit in an answer and a tool's output are answers",
         {user, Event{Kind::Answer, user.at_ms + kSecond}, Event{Kind::Answer, user.at_ms + 2 * kSecond}}, {hit}, false,
         reset},
        {"the typed continue answered by another limit (codex's next window)",
         {typed, Event{Kind::Limit, typed.at_ms + 700, "You've hit your usage limit. Try again in 20s.", 0}},
         {hit, "agent hit its usage limit. It will continue at 00:41."}, true, typed.at_ms + 700 + 20 * kSecond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::Tab tab = agent_tab();
        std::vector<std::string> notes;
        Look look{tab, notes};
        look.at(came + 500, file({limit}));
        std::vector<Event> events{limit};
        for (const Event& e : c.after) {
            events.push_back(e);
            if (!c.one_read) look.at(e.at_ms + 100, file(events));
        }
        look.at(c.after.back().at_ms + 5 * kSecond, file(events));
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(tab.limit_waiting, c.waiting);
        EXPECT_EQ(tab.limit_reset_ms, c.reset_kept);
    }
}

// "continue" typed a minute after the reset: once it left the input line it counts when the file
// shows it arrived and was answered; an answer that is another limit is only that.
TEST_F(AnsweredLimit, TheTypedContinueCountsOnceItArrivedAndWasAnswered) {
    const std::uint64_t came = moment(4, 1), reset = moment(4, 10);
    const Event limit{Kind::Limit, came, "You've hit your usage limit.", reset};
    const std::string going_on = "agent is continuing after its usage limit.";
    struct Case {
        const char* what;
        std::vector<Event> after;
        std::vector<std::string> notes;  // after the limit's own
        bool waiting;
    } cases[] = {
        {"arrived and answered", {{Kind::Sent, reset + 61 * kSecond, "continue"}, {Kind::Answer, reset + 63 * kSecond}},
         {going_on}, false},
        {"arrived, not answered yet: nothing told", {{Kind::Sent, reset + 61 * kSecond, "continue"}}, {}, true},
        {"never arrived: the screen's word stands after a while", {}, {going_on}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::Tab tab = agent_tab();
        std::vector<std::string> notes;
        Look look{tab, notes};
        look.at(came + 500, file({limit}));
        look.at(reset + kMinute, file({limit}));
        ASSERT_EQ(look.typed, std::vector<std::string>{"continue"});
        // Enter went and the text left the input line (typed_continue.cpp).
        tab.continue_keys = {.typed_ms = tab.continue_typed_ms, .enters = 1, .gone_ms = reset + kMinute + 500};
        EXPECT_FALSE(app::continue_keys_pending(tab)) << "no more keys: the file tells the rest";
        std::vector<Event> events{limit};
        for (const Event& e : c.after) events.push_back(e);
        look.at(reset + kMinute + 5 * kSecond, file(events));
        look.at(reset + kMinute + 12 * kSecond, file(events));
        notes.erase(notes.begin());
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(tab.limit_waiting, c.waiting);
        EXPECT_EQ(look.typed.size(), 1u);
    }
}

// A shown reset read against when the limit came: the minute it came in is today's, so the limit
// is continued a minute later, not put off a day.
TEST_F(AnsweredLimit, ALimitThatResetsWithinTheMinuteItCameIsContinuedThatMinute) {
    const Event first{Kind::Limit, moment(4, 1, 10), "You've hit your 5-hour limit \u00b7 resets 4:10am (UTC)", 0};
    const Event again{Kind::Limit, moment(4, 19, 3), "You've hit your 5-hour limit \u00b7 resets 4:19am (UTC)", 0};
    app::Tab tab = agent_tab();
    std::vector<std::string> notes;
    Look look{tab, notes};
    look.at(first.at_ms + 500, file({first}));
    EXPECT_EQ(tab.limit_reset_ms, moment(4, 10));
    look.at(moment(4, 11), file({first}));
    ASSERT_EQ(look.typed, std::vector<std::string>{"continue"});
    tab.continue_keys = {.typed_ms = tab.continue_typed_ms, .enters = 1, .gone_ms = moment(4, 11, 1)};
    const Event sent{Kind::Sent, moment(4, 11, 1), "continue"};
    look.at(moment(4, 11, 2), file({first, sent}));
    look.at(again.at_ms + 500, file({first, sent, again}));
    EXPECT_EQ(notes.back(), "agent hit its usage limit. It will continue at 04:19.");
    EXPECT_EQ(tab.limit_reset_ms, moment(4, 19));
    look.typed.clear();
    look.at(moment(4, 20), file({first, sent, again}));
    EXPECT_EQ(look.typed, std::vector<std::string>{"continue"});
}

// After a restart the tab's kept limit is known in its file by its reset, or by its words where
// the file has none: nothing told again, continued at its reset. A file whose latest answer is
// no limit has none to continue.
TEST_F(AnsweredLimit, TheKeptLimitReadAgainAfterARestartIsNoNewOne) {
    const std::uint64_t reset = moment(4, 10);
    const std::string words = "You've hit your 5-hour limit \u00b7 resets 4:10am (UTC)";
    struct Case {
        const char* what;
        std::vector<Event> events;
        bool continued;
    } cases[] = {
        {"by its recorded reset", {{Kind::Limit, moment(3, 0), words, reset + 17 * kSecond}}, true},
        {"by its words, recorded after its reset by a start", {{Kind::Limit, moment(4, 12), words, 0}}, true},
        {"its conversation went on elsewhere",
         {{Kind::Limit, moment(3, 0), words, 0}, {Kind::Sent, moment(4, 30), "hi"}, {Kind::Answer, moment(4, 31)}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::Tab tab = agent_tab();
        tab.limit_waiting = true;
        tab.limit_reset_ms = reset;
        tab.limit_shown = utf8_text::to_lower(words);
        std::vector<std::string> notes;
        Look look{tab, notes};
        look.at(moment(5, 0), file(c.events));
        EXPECT_TRUE(notes.empty());
        EXPECT_EQ(look.typed, c.continued ? std::vector<std::string>{"continue"} : std::vector<std::string>{});
        EXPECT_EQ(tab.limit_waiting, c.continued);
    }
}
