/*
 * Tests the steps a transcript yields: steps_of turns one parsed record into Step values, each a
 * kind such as task, text, tool or result plus its text; one_line takes the first line with text
 * and cuts it by characters; and steps reads a JSONL file in file order, skipping records with no
 * step and lines that fail to parse, reading only its last 2 MiB and keeping the last 400 steps.
 * Paths that are not regular files give nothing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "subagents/subagent.h"
#include "support/session_records.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using nlohmann::json;
using subagents::Step;
using testing_support::TempHome;
using testing_support::write_file;

namespace {

using testing_support::assistant_record;
using testing_support::user_record;
std::string assistant(const std::string& content) { return assistant_record(content); }
std::string user(const std::string& content) { return user_record(content); }
// `fields` ends the item.
std::string tool_use(const std::string& fields) { return assistant(R"([{"type":"tool_use","id":"t1")" + fields + "]"); }

// Parses one JSONL line and returns its steps; the json parser throws on bad JSON, so every case
// here must be valid.
std::vector<Step> of(const std::string& line) { return subagents::steps_of(json::parse(line)); }

}  // namespace

// User string content is kept whole, text items are trimmed and those wrapped in <…> dropped, only
// a boolean is_error true gives a failure step, and other record types or missing content give
// nothing. Tool labels: no name gives tool, a non-string name an empty label, Bash prefers its
// description over the command's first line cut to 80 characters, and an mcp-style name keeps what
// follows its last double underscore.
TEST(StepsOf, RecordsGiveTheirSteps) {
    TempHome home;
    // The home path goes into a file_path so the Edit label can show it shortened to ~.
    const std::string h = home.home().string();
    struct Case {
        std::string record;
        std::vector<Step> want;
    } cases[] = {
        // The user's string content is kept whole, slash commands included.
        {user(R"("<command-name>/clear</command-name>")"), {{"task", "<command-name>/clear</command-name>"}}},
        {user(R"("  Fix the build\n")"), {{"task", "  Fix the build\n"}}},
        // Array items are trimmed, and "<…>" items are the tool's own insertions.
        {user(R"([{"type":"text","text":"<command-name>/clear</command-name>"}])"), {}},
        {user(R"([{"type":"text","text":"  Fix it  "},{"type":"image"}])"), {{"task", "Fix it"}}},
        {user(R"([{"type":"tool_result","tool_use_id":"t1","content":"boom","is_error":true}])"),
         {{"result", "⚠ that step failed"}}},
        {user(R"([{"type":"tool_result","content":"boom","is_error":"true"}])"), {}},
        {user(R"([{"type":"tool_result","content":"fine","is_error":false}])"), {}},
        {assistant(R"([{"type":"text","text":"   "}])"), {}},
        {assistant(R"([{"type":"text","text":"  Done.  "},{"type":"thinking","thinking":"hm"}])"), {{"text", "Done."}}},
        {assistant(R"("a string from the assistant")"), {}},
        {R"({"type":"summary","summary":"x","message":{"content":"hello"}})", {}},
        {R"({"type":"user"})", {}},
        {R"({"type":"user","message":"hello"})", {}},
        // Tool labels.
        {tool_use(R"(,"input":{}})"), {{"tool", "tool"}}},
        {tool_use(R"(,"name":7,"input":{}})"), {{"tool", ""}}},
        {tool_use(R"(,"name":"Read","input":{}})"), {{"tool", "Read "}}},
        {tool_use(R"(,"name":"Edit","input":{"file_path":")" + h + R"(/src/a.cpp"}})"), {{"tool", "Edit ~/src/a.cpp"}}},
        {tool_use(R"(,"name":"Bash","input":{"command":"\n\n  ls -la  \nwc","description":""}})"),
         {{"tool", "Bash: ls -la"}}},
        {tool_use(R"(,"name":"Bash","input":{"command":"ls","description":"List files"}})"),
         {{"tool", "Bash: List files"}}},
        {tool_use(R"(,"name":"Bash","input":{"command":")" + std::string(100, 'x') + R"("}})"),
         {{"tool", "Bash: " + std::string(80, 'x') + "…"}}},
        {tool_use(R"(,"name":"Grep","input":{"pattern":"onHomeClick"}})"), {{"tool", "Search \"onHomeClick\""}}},
        {tool_use(R"(,"name":"Glob","input":{"pattern":"**/*.ts"}})"), {{"tool", "Find files **/*.ts"}}},
        {tool_use(R"(,"name":"Task","input":{"description":"Explore"}})"), {{"tool", "Start subagent: Explore"}}},
        {tool_use(R"(,"name":"Agent","input":{"description":7}})"), {{"tool", "Start subagent: "}}},
        {tool_use(R"(,"name":"WebFetch","input":{"url":"https://a.example"}})"),
         {{"tool", "Read page https://a.example"}}},
        {tool_use(R"(,"name":"WebSearch","input":{"query":"libvterm"}})"), {{"tool", "Web search: libvterm"}}},
        {tool_use(R"(,"name":"mcp__github__create_issue"})"), {{"tool", "create_issue"}}},
        {tool_use(R"(,"name":"a__b__"})"), {{"tool", ""}}},
        {tool_use(R"(,"name":"TodoWrite","input":"not an object"})"), {{"tool", "TodoWrite"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(of(c.record), c.want) << c.record;
}

// Cutting counts characters, not bytes: héllo is 5 characters but 6 bytes, so n = 5 keeps it whole
// and adds … only when more text follows.
TEST(OneLine, FirstLineWithTextCutByCharacters) {
    struct Case {
        std::string text;
        std::size_t n;
        std::string want;
    } cases[] = {
        {"\n \n  ls -la  \nwc", 80, "ls -la"},
        {"héllo wörld", 5, "héllo…"},
        {"héllo", 5, "héllo"},
        {" \n\t\n", 10, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(subagents::one_line(c.text, c.n), c.want) << c.text;
}

// The expected steps show what is skipped: the summary and system records, the broken line, the
// record whose type lies past its first 120 bytes, and the last line cut without a newline. A CRLF
// ending is accepted, escapes including a surrogate pair are decoded, and the invalid byte becomes
// U+FFFD.
TEST(Steps, TranscriptInFileOrderSkippingWhatIsNotAStep) {
    TempHome home;
    std::string lines;
    lines += R"({"type":"summary","summary":"Header fix","leafUuid":"x"})"
             "\n";
    lines += user(R"("The home button does nothing")") + "\n";
    lines += R"({"parentUuid":"p","isSidechain":false,"type":"system","content":"hook ran","message":{"content":"x"}})"
             "\n";
    lines +=
        assistant(
            R"([{"type":"text","text":"Looking."},{"type":"tool_use","name":"Grep","input":{"pattern":"home"}}])") +
        "\r\n";
    lines +=
        "{\"parentUuid\":\"p\",\"type\":\"assistant\",\"message\":{\"content\":[{\"type\":\"text\",\"te\n";  // broken
    lines += user(R"([{"type":"tool_result","content":"no","is_error":true}])") + "\n";
    // Sidechain records are steps too; the chat view shows what the agent did for it.
    lines += R"({"parentUuid":"p","isSidechain":true,"type":"user","message":{"content":"side task"}})"
             "\n";
    // The type beyond the first 120 bytes: not looked at.
    lines += R"({"uuid":")" + std::string(120, 'u') +
             R"(","type":"user","message":{"content":"hidden"}})"
             "\n";
    lines += assistant(R"([{"type":"text","text":"Fixed \u00e9 \ud83d\ude00"}])") + "\n";
    lines += assistant("[{\"type\":\"text\",\"text\":\"bad \xff byte\"}]") + "\n";
    lines += assistant(R"([{"type":"text","text":"cut mid-wri)");
    fs::path file = write_file(home.root() / "t.jsonl", lines);
    std::vector<Step> want = {{"task", "The home button does nothing"},
                              {"text", "Looking."},
                              {"tool", "Search \"home\""},
                              {"result", "⚠ that step failed"},
                              {"task", "side task"},
                              {"text", "Fixed é 😀"},
                              {"text", "bad \uFFFD byte"}};
    EXPECT_EQ(subagents::steps(file), want);
}

// 450 steps keep the newest 400, numbers 50 to 449, still in file order.
TEST(Steps, LongTranscriptKeepsTheLast400InOrder) {
    TempHome home;
    std::string lines;
    for (int i = 0; i < 450; ++i)
        lines += assistant(R"([{"type":"text","text":"step )" + std::to_string(i) + R"("}])") + "\n";
    auto got = subagents::steps(write_file(home.root() / "t.jsonl", lines));
    ASSERT_EQ(got.size(), 400u);
    EXPECT_EQ(got.front().text, "step 50");
    EXPECT_EQ(got.back().text, "step 449");
}

TEST(Steps, HugeTranscriptReadsOnlyItsLast2MiB) {
    TempHome home;
    // Equal lines of 10,007 bytes, so the 2 MiB window starts inside one of them.
    const std::size_t kLine = 10'007, kCount = 5 * 1024 * 1024 / kLine + 1;
    std::string lines;
    for (std::size_t i = 0; i < kCount; ++i) {
        std::string line = assistant(R"([{"type":"text","text":"step )" + std::to_string(i) + R"("}])");
        // The pad goes before the record's closing brace; the 10 covers ,"pad":" (8 bytes), its
        // closing quote and the newline, so each line with its newline is exactly kLine.
        line.insert(line.size() - 1, R"(,"pad":")" + std::string(kLine - line.size() - 10, 'p') + "\"");
        ASSERT_EQ(line.size() + 1, kLine);
        lines += line + "\n";
    }
    const std::size_t start = lines.size() - 2 * 1024 * 1024;
    ASSERT_NE(start % kLine, 0u);
    auto got = subagents::steps(write_file(home.root() / "t.jsonl", lines));
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().text, "step " + std::to_string(start / kLine + 1));
    EXPECT_EQ(got.back().text, "step " + std::to_string(kCount - 1));
    EXPECT_EQ(got.size(), kCount - 1 - start / kLine);
}

// A fifo, a folder, a link to /dev/zero and a missing path all give no steps; reading the fifo or
// reading /dev/zero to its end would never finish.
TEST(Steps, WhatIsNotARegularFileGivesNothingWithoutWaiting) {
    TempHome home;
    const fs::path fifo = home.root() / "fifo.jsonl";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(home.root() / "folder.jsonl");
    fs::create_symlink("/dev/zero", home.root() / "zero.jsonl");
    for (const char* name : {"fifo.jsonl", "folder.jsonl", "zero.jsonl", "missing.jsonl"})
        EXPECT_TRUE(subagents::steps(home.root() / name).empty()) << name;
}

TEST(Steps, DeeplyNestedLineIsSkippedWithoutCrashing) {
    TempHome home;
    // 500,000 nested brackets make that line unusable; it yields no step and the line after it is
    // still read.
    std::string line = R"({"parentUuid":"p","type":"user","message":{"content":)" + std::string(500'000, '[') +
                       std::string(500'000, ']') + "}}\n" + user(R"("after")") + "\n";
    EXPECT_EQ(subagents::steps(write_file(home.root() / "t.jsonl", line)), (std::vector<Step>{{"task", "after"}}));
}
