// The conversation files the real claude 2.1.347 and codex 0.177.3 wrote at a usage limit, after
// their reset and at a typed continue (tests/fixtures/sessions/README.md), read as the watch reads
// them.
#include <gtest/gtest.h>

#include <fstream>

#include "answers/follow_file.h"

using answers::Agent;
using Kind = answers::Event::Kind;

namespace {

const std::filesystem::path kSessions = std::filesystem::path(QUILLMESH_FIXTURES) / "sessions";

answers::Latest read(Agent agent, const std::string& name) {
    answers::FollowFile file(agent, kSessions / (agent == Agent::Claude ? "claude" : "codex") / "limits" / name);
    EXPECT_TRUE(file.read()) << name;
    return file.latest();
}

}  // namespace

TEST(RecordedConversations, TheLatestOfEachAsTheAgentWroteIt) {
    struct Case {
        Agent agent;
        const char* file;
        std::uint64_t limit_at;     // 0: no limit is the latest answer
        std::uint64_t reset;        // the recorded reset of that limit
        const char* text;
        bool sent, own_continue;    // after the newest limit, answered or not
    } cases[] = {
        // 2026-12-15T05:37:51.251Z, reset 05:39:10.
        {Agent::Claude, "claude_limit_at_limit.jsonl", 1'797'313'071'251, 1'797'313'150'000,
         "You've hit your 5-hour limit \u00b7 resets 5:39am (UTC)", false, false},
        {Agent::Claude, "claude_limit_own_continue.jsonl", 0, 0, "", false, true},
        {Agent::Claude, "claude_typed_continue.jsonl", 0, 0, "", true, false},
        // Its own continue answered by the limit for the next day, in the same words.
        {Agent::Claude, "claude_daily.jsonl", 1'797'313'074'508, 1'797'399'392'000,
         "You've hit your 5-hour limit \u00b7 resets 5:36am (UTC)", false, false},
        {Agent::Claude, "claude_quote.jsonl", 0, 0, "", false, false},
        // The reset from the token count before the turn's end.
        {Agent::Codex, "codex_limit_at_limit.jsonl", 1'797'313'174'305, 1'797'313'235'000,
         "You\u2019ve hit your usage limit. Try again at 5:40 AM.", false, false},
        {Agent::Codex, "codex_typed_continue.jsonl", 0, 0, "", true, false},
        {Agent::Codex, "codex_daily.jsonl", 1'797'313'288'642, 1'797'399'636'000,
         "You\u2019ve hit your usage limit. Try again at Dec 16th, 2026 5:40 AM.", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const answers::Latest latest = read(c.agent, c.file);
        EXPECT_TRUE(latest.answers);
        EXPECT_EQ(latest.sent.has_value(), c.sent);
        EXPECT_EQ(latest.own_continue.has_value(), c.own_continue);
        if (!c.limit_at) {
            EXPECT_FALSE(latest.limit);
            EXPECT_TRUE(latest.answer);
            continue;
        }
        ASSERT_TRUE(latest.limit);
        EXPECT_EQ(latest.limit->at_ms, c.limit_at);
        EXPECT_EQ(latest.limit->reset_ms, c.reset);
        EXPECT_EQ(latest.limit->text, c.text);
    }
}

// Each file read as it grew, line by line: what the watch saw at each step of the turn.
TEST(RecordedConversations, StepByStepTheContinueAndItsAnswerShow) {
    struct Case {
        Agent agent;
        const char* file;
        // The latest after each line that changed it; the answer to a limit keeps what went to the
        // agent since.
        std::vector<const char*> steps;
    } cases[] = {
        {Agent::Claude, "claude_limit_own_continue.jsonl", {"limit", "limit, its own continue", "answer, its own continue"}},
        {Agent::Claude, "claude_daily.jsonl", {"limit", "limit, its own continue", "limit"}},
        {Agent::Claude, "claude_typed_continue.jsonl", {"limit", "limit, sent", "answer, sent"}},
        {Agent::Claude, "claude_quote.jsonl", {"answer"}},
        {Agent::Codex, "codex_typed_continue.jsonl", {"limit", "limit, sent", "answer, sent"}},
        {Agent::Codex, "codex_daily.jsonl", {"limit", "limit, sent", "limit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(kSessions / (c.agent == Agent::Claude ? "claude" : "codex") / "limits" / c.file);
        answers::FollowFile file(c.agent, "");
        std::vector<std::string> seen;
        std::string line;
        std::optional<answers::Latest> before;
        while (std::getline(in, line)) {
            file.feed(line + "\n");
            const answers::Latest& now = file.latest();
            if (before && now == *before) continue;
            before = now;
            std::string step = now.limit ? "limit" : now.answer ? "answer" : "";
            if (now.own_continue) step += ", its own continue";
            if (now.sent) step += ", sent";
            if (!step.empty() && (seen.empty() || seen.back() != step)) seen.push_back(step);
        }
        EXPECT_EQ(seen, std::vector<std::string>(c.steps.begin(), c.steps.end()));
    }
}
