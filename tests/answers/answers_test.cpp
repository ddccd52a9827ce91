// What the agents answered, read from lines of their conversation files and folded into the
// latest state of a conversation's limit; what tells a message sent from a tab in them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "answers/answers.h"
#include "answers/json_fields.h"
#include "answers/search.h"

using answers::Event;
using Kind = answers::Event::Kind;

namespace answers {
// Declared in namespace answers so gtest finds it by argument-dependent lookup and prints an
// Event's fields in failure messages.
void PrintTo(const Event& e, std::ostream* out) {
    *out << "{kind " << int(e.kind) << ", at " << e.at_ms << ", \"" << e.text << "\", reset " << e.reset_ms
         << ", place " << e.place << "}";
}
}  // namespace answers

namespace {

// The stamp's time in milliseconds since the epoch; every stamped case expects it as at_ms.
constexpr std::uint64_t kAt = 1'765'772'343'512;  // 2025-12-15T04:19:03.512Z

std::optional<Event> claude(const std::string& line) { return answers::claude_event(line); }

}  // namespace

// claude_event reads one line into at most one event: a rate_limit API error is a Limit, any other
// assistant line is an Answer, user text is Sent after trimming, and meta lines give nothing
// except the reset notice.
TEST(ClaudeLines, WhatEachLineSaysOfTheTurn) {
    const std::string stamp = R"J("timestamp":"2025-12-15T04:19:03.512Z")J";
    struct Case {
        const char* name;
        std::string line;
        std::optional<Event> event;
    };
    // The reset is resetsAt in seconds turned into milliseconds, so 1765772384 becomes
    // 1765772384000; a missing or negative reset gives 0. A command is rebuilt from its name and
    // trimmed arguments with one leading slash, whatever the order of its tags.
    const Case cases[] = {
        {"a usage limit with its reset",
         R"J({"type":"assistant",)J" + stamp +
             R"J(,"message":{"role":"assistant","content":[{"type":"text","text":"You've hit your 5-hour limit · resets 4:19am (UTC)"}]},"isApiErrorMessage":true,"error":"rate_limit","apiError":"usage_limit_reached","apiErrorParams":{"rate_limit_info":{"resetsAt":1765772384}}})J",
         Event{Kind::Limit, kAt, "You've hit your 5-hour limit · resets 4:19am (UTC)", 1'765'772'384'000}},
        {"a usage limit without a reset",
         R"J({"type":"assistant",)J" + stamp +
             R"J(,"message":{"content":[{"type":"text","text":"Limit reached"}]},"isApiErrorMessage":true,"error":"rate_limit"})J",
         Event{Kind::Limit, kAt, "Limit reached", 0}},
        {"another API error ends the turn as an answer",
         R"J({"type":"assistant",)J" + stamp +
             R"J(,"message":{"content":[{"type":"text","text":"API Error: overloaded"}]},"isApiErrorMessage":true,"error":"unknown"})J",
         Event{Kind::Answer, kAt}},
        {"an answer quoting a limit is an answer",
         R"J({"type":"assistant",)J" + stamp +
             R"J(,"message":{"content":[{"type":"text","text":"The file says: You've hit your 5-hour limit · resets 4:10am"}]}})J",
         Event{Kind::Answer, kAt}},
        {"a tool call is part of an answer",
         R"J({"type":"assistant",)J" + stamp + R"J(,"message":{"content":[{"type":"tool_use","id":"t1","name":"Bash","input":{}}]}})J",
         Event{Kind::Answer, kAt}},
        {"a tool's output quoting a limit is nothing",
         R"J({"type":"user",)J" + stamp +
             R"J(,"message":{"role":"user","content":[{"type":"tool_result","tool_use_id":"t1","content":"You've hit your 5-hour limit · resets 4:10am (UTC)"}]}})J",
         std::nullopt},
        {"a message sent", R"J({"type":"user",)J" + stamp + R"J(,"message":{"role":"user","content":"continue"}})J",
         Event{Kind::Sent, kAt, "continue"}},
        {"a message sent in blocks",
         R"J({"type":"user",)J" + stamp + R"J(,"message":{"role":"user","content":[{"type":"text","text":" hello "}]}})J",
         Event{Kind::Sent, kAt, "hello"}},
        {"its own continue",
         R"J({"type":"user","isMeta":true,)J" + stamp +
             R"J(,"message":{"role":"user","content":"Your claude.ai usage limit has reset. Continue the task you were working on."}})J",
         Event{Kind::OwnContinue, kAt}},
        {"another meta entry is nothing",
         R"J({"type":"user","isMeta":true,)J" + stamp + R"J(,"message":{"role":"user","content":"Caveat: the messages below"}})J",
         std::nullopt},
        // As claude 2.1.347 wrote /clear, first in the new conversation's file, after its caveat.
        {"a command of its own",
         R"J({"parentUuid":"9568e032-8863-4c78-9c04-41132f1a458e","isSidechain":false,"type":"user","message":{"role":"user","content":"<command-name>/clear</command-name>\n            <command-message>clear</command-message>\n            <command-args></command-args>"},"uuid":"bd718804-3dde-4654-b585-d12b85d9d7b4",)J" +
             stamp + R"J(,"rowSource":"local","userType":"external","entrypoint":"cli"})J",
         Event{Kind::Command, kAt, "/clear"}},
        {"the caveat before it is nothing",
         R"J({"parentUuid":null,"isSidechain":false,"type":"user","message":{"role":"user","content":"<local-command-caveat>The command below was run directly in Claude Code, not sent to you as a request, and its output goes straight to the user.</local-command-caveat>"},"isMeta":true,)J" +
             stamp + "}",
         std::nullopt},
        {"a command with its arguments, its message first",
         R"J({"type":"user",)J" + stamp +
             R"J(,"message":{"role":"user","content":"<command-message>review</command-message>\n<command-name>review</command-name>\n<command-args> src/a.cpp </command-args>"}})J",
         Event{Kind::Command, kAt, "/review src/a.cpp"}},
        // As claude 2.1.347 wrote /model: a note of its own as its dialog closed, then the output.
        {"another command of its own, noted as it closed",
         R"J({"parentUuid":"bec3984c-e225-4217-a949-b7c3ae6b49c6","isSidechain":false,"type":"system","subtype":"local_command","content":"<command-name>/model</command-name>\n            <command-message>model</command-message>\n            <command-args></command-args>","level":"info",)J" +
             stamp + R"J(,"isMeta":false,"userType":"external","entrypoint":"cli"})J",
         Event{Kind::Command, kAt, "/model"}},
        {"its output noted so is nothing",
         R"J({"isSidechain":false,"type":"system","subtype":"local_command","content":"<local-command-stdout>Kept model as `Opus 5.5 (default)`</local-command-stdout>","level":"info",)J" +
             stamp + R"J(,"commandRun":{"command":"model","args":""}})J",
         std::nullopt},
        {"another note of its own is nothing",
         R"J({"type":"system","subtype":"api_error","content":"<command-name>/x</command-name>",)J" + stamp + "}",
         std::nullopt},
        {"a command's output is nothing",
         R"J({"type":"user",)J" + stamp +
             R"J(,"message":{"role":"user","content":"<local-command-stdout>(no content)</local-command-stdout>"}})J",
         std::nullopt},
        {"a sub-agent's line is nothing",
         R"J({"type":"assistant","isSidechain":true,)J" + stamp +
             R"J(,"message":{"content":[{"type":"text","text":"x"}]},"isApiErrorMessage":true,"error":"rate_limit"})J",
         std::nullopt},
        {"a summary is nothing", R"J({"type":"summary","summary":"Limits","leafUuid":"u"})J", std::nullopt},
        {"not JSON", "{\"type\":\"assistant\",", std::nullopt},
        {"fields of other types",
         R"J({"type":"assistant","timestamp":7,"message":"text","isApiErrorMessage":"yes","error":["rate_limit"]})J",
         Event{Kind::Answer, 0}},
        {"a reset that is no time",
         R"J({"type":"assistant",)J" + stamp +
             R"J(,"message":{"content":[]},"isApiErrorMessage":true,"error":"rate_limit","apiErrorParams":{"rate_limit_info":{"resetsAt":-5}}})J",
         Event{Kind::Limit, kAt, "", 0}},
    };
    // Fields of the wrong JSON type do not reject a line: the assistant line with a numeric
    // timestamp is still an Answer, at 0.
    for (const Case& c : cases) EXPECT_EQ(claude(c.line), c.event) << c.name;
}

// codex_event takes a CodexRates carried between lines: a token_count line gives no event but
// records the reset of a window at 100 percent, and a later limit error takes that reset.
TEST(CodexLines, WhatEachLineSaysOfTheTurn) {
    const std::string stamp = R"J("timestamp":"2025-12-15T04:19:03.512Z")J";
    const std::string rates =
        R"J({)J" + stamp +
        R"J(,"type":"event_msg","payload":{"type":"token_count","info":null,"rate_limits":{"primary":{"used_percent":100.0,"window_minutes":300,"resets_at":1765772384},"secondary":{"used_percent":40.0,"window_minutes":10080,"resets_at":1766000000}}}})J";
    const std::string limit =
        R"J({)J" + stamp +
        R"J(,"type":"event_msg","payload":{"type":"task_complete","last_agent_message":null,"error":{"message":"You've hit your usage limit. Upgrade to Pro or try again in 20 minutes."}}})J";
    {
        answers::CodexRates seen;
        EXPECT_EQ(answers::codex_event(rates, seen), std::nullopt);
        // Only the primary window is used up, so its resets_at in seconds becomes reset_ms; the
        // secondary window at 40 percent does not set it.
        EXPECT_EQ(seen.reset_ms, 1'765'772'384'000u) << "the window used up";
        // An error that tells of the usage limit is a Limit carrying the recorded reset; other
        // error text ends the turn as an Answer.
        EXPECT_EQ(answers::codex_event(limit, seen),
                  (Event{Kind::Limit, kAt, "You've hit your usage limit. Upgrade to Pro or try again in 20 minutes.",
                         1'765'772'384'000}));
    }
    struct Case {
        const char* name;
        std::string line;
        std::optional<Event> event;
    };
    const Case cases[] = {
        {"a limit with nothing recorded of its reset", limit,
         Event{Kind::Limit, kAt, "You've hit your usage limit. Upgrade to Pro or try again in 20 minutes.", 0}},
        {"a limit's error event",
         R"J({)J" + stamp + R"J(,"type":"event_msg","payload":{"type":"error","message":"You've hit your usage limit."}})J",
         Event{Kind::Limit, kAt, "You've hit your usage limit.", 0}},
        {"another error ends the turn",
         R"J({)J" + stamp + R"J(,"type":"event_msg","payload":{"type":"task_complete","error":{"message":"stream disconnected"}}})J",
         Event{Kind::Answer, kAt}},
        {"a turn complete", R"J({)J" + stamp + R"J(,"type":"event_msg","payload":{"type":"task_complete","last_agent_message":"Done."}})J",
         Event{Kind::Answer, kAt}},
        {"an agent message", R"J({)J" + stamp + R"J(,"type":"event_msg","payload":{"type":"agent_message","message":"Hi"}})J",
         Event{Kind::Answer, kAt}},
        {"a user message", R"J({)J" + stamp + R"J(,"type":"event_msg","payload":{"type":"user_message","message":"continue"}})J",
         Event{Kind::Sent, kAt, "continue"}},
        {"a user message item",
         R"J({)J" + stamp +
             R"J(,"type":"response_item","payload":{"type":"message","role":"user","content":[{"type":"input_text","text":"hello"}]}})J",
         Event{Kind::Sent, kAt, "hello"}},
        {"the environment handed to the model",
         R"J({)J" + stamp +
             R"J(,"type":"response_item","payload":{"type":"message","role":"user","content":[{"type":"input_text","text":"<environment_context>x</environment_context>"}]}})J",
         std::nullopt},
        {"a command's output quoting a limit",
         R"J({)J" + stamp +
             R"J(,"type":"response_item","payload":{"type":"function_call_output","call_id":"c","output":"You've hit your usage limit."}})J",
         std::nullopt},
        {"an assistant item quoting a limit",
         R"J({)J" + stamp +
             R"J(,"type":"response_item","payload":{"type":"message","role":"assistant","content":[{"type":"output_text","text":"You've hit your usage limit."}]}})J",
         Event{Kind::Answer, kAt}},
        {"the session's first line", R"J({)J" + stamp + R"J(,"type":"session_meta","payload":{"id":"x"}})J", std::nullopt},
        {"not JSON", "nope", std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh CodexRates for each case, so no reset carries over and every Limit here gets 0.
        answers::CodexRates none;
        EXPECT_EQ(answers::codex_event(c.line, none), c.event) << c.name;
    }
}

// Latest folds events in order: answers becomes true at the first Limit, sent and own_continue
// keep the first of each after the current limit, and an Answer after the limit clears it.
TEST(Latest, ALimitIsTheLatestUntilSomethingAnswersAfterIt) {
    const Event limit{Kind::Limit, 10, "limit", 500};
    const Event sent{Kind::Sent, 20, "continue"};
    const Event own{Kind::OwnContinue, 25};
    const Event answer{Kind::Answer, 30};
    answers::Latest latest;
    EXPECT_FALSE(latest.answers);
    latest.add(sent);
    EXPECT_FALSE(latest.answers) << "nothing answered yet";
    latest.add(limit);
    EXPECT_TRUE(latest.answers);
    EXPECT_EQ(latest.limit, limit);
    latest.add(sent);
    latest.add(Event{Kind::Sent, 21, "later"});
    latest.add(own);
    // Later Sent events do not replace the first one after the limit.
    EXPECT_EQ(latest.sent, sent) << "the first sent after the limit";
    EXPECT_EQ(latest.own_continue, own);
    // The answer to what was sent is another limit: a new one, with nothing sent after it yet.
    const Event again{Kind::Limit, 40, "limit", 600};
    // A Limit after things were sent starts a new limit and empties sent and own_continue.
    latest.add(again);
    EXPECT_EQ(latest.limit, again);
    EXPECT_FALSE(latest.sent);
    EXPECT_FALSE(latest.own_continue);
    // A command typed since (/model) was recorded, but nothing went to the agent.
    latest.add(Event{Kind::Command, 45, "/model"});
    EXPECT_FALSE(latest.sent);
    EXPECT_EQ(latest.last_sent_ms, 45u);
    // Its own continue answered, in as many entries as the answer takes: it went on by itself.
    latest.add(own);
    latest.add(answer);
    latest.add(Event{Kind::Answer, 31});
    EXPECT_FALSE(latest.limit);
    EXPECT_EQ(latest.answer, (Event{Kind::Answer, 31}));
    EXPECT_EQ(latest.own_continue, own);
}

// A Limit right after another, with nothing between them, merges into it: at_ms stays 10 while the
// text and the reset come from the second.
TEST(Latest, OneLimitWrittenTwiceForOneTurnIsOne) {
    answers::Latest latest;
    latest.add(Event{Kind::Limit, 10, "You've hit your usage limit.", 0});
    latest.add(Event{Kind::Limit, 11, "You've hit your usage limit. Try again in 5 minutes.", 700});
    EXPECT_EQ(latest.limit, (Event{Kind::Limit, 10, "You've hit your usage limit. Try again in 5 minutes.", 700}));
}

// Lines of kinds no reader takes are passed over on their top-level type, read without parsing
// them: that reading must agree with the parser's wherever it answers.
TEST(ClaudeLines, TheTypeSkimmedAgreesWithTheParser) {
    // plain_type scans for the top-level "type" value, stepping over nested objects, arrays and
    // strings with escaped quotes; it gives none when the key or value holds an escape, the value
    // is not a string, the line is not an object or the line is cut short.
    struct Case {
        const char* line;
        std::optional<std::string_view> type;
    };
    const Case cases[] = {
        {R"({"type":"attachment","attachment":{"type":"user"}})", "attachment"},
        {R"({"parentUuid":"a","message":{"content":"say \"type\":\"user\" {[\\"},"type" : "assistant" })", "assistant"},
        {R"({"type":"user","n":-1.5e3,"ok":true,"x":null,"a":[{"type":"x"},"]"],"type":"api-request"})", "api-request"},
        {R"( {"a":"\\\\","type":"mode"})", "mode"},
        {R"({"a":"\\\"type\":\"x\"","type":"mode"})", "mode"},
        {R"({"type":"us\u0065r"})", std::nullopt},   // an escape in the value
        {R"({"typ\u0065":"mode"})", std::nullopt},   // in a key
        {R"({"type":7})", std::nullopt},
        {R"({"message":{}})", std::nullopt},
        {R"(["type","user"])", std::nullopt},
        {R"({"type":"user")", std::nullopt},         // cut
        {R"({"a":"open)", std::nullopt},
        {"", std::nullopt},
    };
    // Wherever the skim answers and the line parses as an object, the parsed type must match. In
    // the third line "type" appears twice at the top level and both readers take the last,
    // api-request.
    for (const Case& c : cases) {
        EXPECT_EQ(answers::plain_type(c.line), c.type) << c.line;
        // With allow_exceptions false, bad input parses to a discarded value, which is_object
        // rejects, so cut lines are checked only by the skim.
        const nlohmann::json parsed = nlohmann::json::parse(c.line, nullptr, false);
        if (c.type && parsed.is_object()) {
            EXPECT_EQ(parsed.value("type", ""), *c.type) << c.line;
        }
    }
}

// same_message compares after collapsing runs of white space; equal texts match unless empty, and
// different texts match only when one holds the other and the shorter has at least 16 code points.
TEST(SearchText, AMessageRecordedIsTheOneSent) {
    struct Case {
        const char* sent;
        const char* recorded;
        bool same;
    } cases[] = {
        {"fix the build", "fix the build", true},
        {"  fix\tthe\n\nbuild ", "fix the build", true},
        {"fix the build", "fix the build!", false},
        // The agent adds what was attached around the text: one within the other, when long enough.
        {"please fix the failing build", "[Image #1] please fix the failing build", true},
        {"[Image #1] please fix the failing build", "please fix the failing build", true},
        {"continue", "please continue", false},
        {"fünfzehn zeichen", "ja: fünfzehn zeichen", true},  // 16 characters, 18 bytes
        {"fünfzehn zeiche", "ja: fünfzehn zeiche", false},
        {"", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(answers::same_message(c.sent, c.recorded), c.same) << c.sent << " / " << c.recorded;

}

// What makes a file the one a message went to, by the first message or command it holds and what
// it said since a little before the message.
TEST(SearchText, AFileRecordsACommandAsItsFirstEntryAndAMessageWithinMomentsOfItsSending) {
    using answers::Said;
    // Times are in milliseconds. A command search matches a file whose first entry is the same
    // command, with or without arguments, written no earlier than 2 s before sending. A message
    // search matches a Sent of the same words from 2 s before to 10 s after.
    const std::uint64_t sent = 1'000'000'000;
    const answers::Search clear{answers::Agent::Claude, "/p", "/clear", sent, {}};
    const answers::Search message{answers::Agent::Claude, "/p", "yes", sent, {}};
    const answers::Search path{answers::Agent::Claude, "/p", "/tmp/a.txt is empty", sent, {}};
    // The sixth field names a session; the last two cases show how that changes the match.
    const answers::Search resumed{answers::Agent::Claude, "/p", "/clear", sent, {}, "4f0927b4"};
    // A Command at the very sending time, used both as a file's first entry and among what a file
    // said.
    const Said clear_now{Kind::Command, sent, "/clear"};
    struct Case {
        const char* name;
        const answers::Search& search;
        std::optional<Said> first;
        std::deque<Said> said;
        bool records;
    } cases[] = {
        {"a new file that begins with it", clear, clear_now, {clear_now}, true},
        {"with its arguments, at the clocks' slack", clear, Said{Kind::Command, sent - 2'000, "/clear now"}, {}, true},
        {"begun with an earlier one", clear, Said{Kind::Command, sent - 2'001, "/clear"}, {}, false},
        {"written later, still the first", clear, Said{Kind::Command, sent + 60'000, "/clear"}, {}, true},
        {"another command first", clear, Said{Kind::Command, sent, "/compact"}, {}, false},
        {"in the middle of a conversation", clear, Said{Kind::Sent, sent - 60'000, "hello"}, {clear_now}, false},
        {"a file that holds no first one", clear, std::nullopt, {clear_now}, false},
        {"the message, as sent", message, std::nullopt, {Said{Kind::Sent, sent + 300, "yes"}}, true},
        {"at the clocks' slack before", message, std::nullopt, {Said{Kind::Sent, sent - 2'000, "yes"}}, true},
        {"before that", message, std::nullopt, {Said{Kind::Sent, sent - 2'001, "yes"}}, false},
        {"moments after", message, std::nullopt, {Said{Kind::Sent, sent + 10'000, "yes"}}, true},
        // Another agent's "yes", or one queued behind work.
        {"later than moments after", message, std::nullopt, {Said{Kind::Sent, sent + 10'001, "yes"}}, false},
        {"among others", message, std::nullopt,
         {Said{Kind::Sent, sent - 9'000, "yes"}, Said{Kind::Sent, sent + 50, "yes"}, Said{Kind::Sent, sent + 99, "no"}}, true},
        {"a message first in a new file", message, Said{Kind::Sent, sent, "yes"}, {Said{Kind::Sent, sent, "yes"}}, true},
        {"a command of the same words", message, std::nullopt, {Said{Kind::Command, sent, "yes"}}, false},
        // A path typed goes to the agent as a message.
        {"a path typed", path, std::nullopt, {Said{Kind::Sent, sent, "/tmp/a.txt is empty"}}, true},
        // The session named is weighed as a message.
        {"named, begun with it", resumed, clear_now, {clear_now}, false},
        {"named, a message", resumed, std::nullopt, {Said{Kind::Sent, sent, "/clear"}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(answers::records(c.search, c.first, c.said), c.records) << c.name;
}
