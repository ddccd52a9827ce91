// What a conversation file said that a search looks for: the first message or command it holds
// (read from its head when the file is read from its middle), and what it said of late, in files
// the real agents wrote (tests/fixtures/sessions/README.md) and in made ones.
#include <gtest/gtest.h>

#include <fstream>

#include "answers/file_said.h"
#include "support/temp_home.h"

using answers::Agent;
using Kind = answers::Event::Kind;
namespace fs = std::filesystem;

namespace {

const fs::path kLimits = fs::path(QUILLMESH_FIXTURES) / "sessions";

std::string fixture(const std::string& agent, const std::string& name) {
    std::ifstream in(kLimits / agent / "limits" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string kClear =
    R"({"type":"mode","mode":"normal"})"
    "\n"
    R"({"parentUuid":null,"isSidechain":false,"type":"user","message":{"role":"user","content":"<local-command-caveat>The command below was run directly.</local-command-caveat>"},"isMeta":true,"timestamp":"2026-12-15T13:06:22.817Z"})"
    "\n"
    R"({"parentUuid":"a","isSidechain":false,"type":"user","message":{"role":"user","content":"<command-name>/clear</command-name>\n<command-message>clear</command-message>\n<command-args></command-args>"},"timestamp":"2026-12-15T13:06:22.800Z"})"
    "\n";
const std::string kFixIt =
    R"({"parentUuid":"b","isSidechain":false,"type":"user","message":{"role":"user","content":"fix it again"},"timestamp":"2026-12-15T13:06:25.148Z"})"
    "\n";

// A tool's output of this many bytes: no entry.
std::string tool_output(std::size_t bytes) {
    const std::string head = R"({"type":"user","message":{"content":[{"type":"tool_result","content":")";
    return head + std::string(bytes, 'x') + "\"}]}}\n";
}

}  // namespace

TEST(FileSaid, TheFirstMessageOrCommandIsTheFilesWhereverTheReadBegins) {
    struct Case {
        const char* name;
        Agent agent;
        std::string bytes;
        std::optional<std::string> first;  // its text
        Kind kind;
        std::size_t said;                  // messages and commands kept
    } cases[] = {
        {"claude's file made by /clear", Agent::Claude, fixture("claude", "claude_clear_new.jsonl"), "/clear",
         Kind::Command, 2},
        {"the file it left", Agent::Claude, fixture("claude", "claude_clear_old.jsonl"), "hello", Kind::Sent, 1},
        {"codex's file made by the message after /new", Agent::Codex, fixture("codex", "codex_new_new.jsonl"),
         "fix it again", Kind::Sent, 1},
        // Read from its last part: its head still tells how it began.
        {"a large file begun by /clear", Agent::Claude,
         kClear + tool_output(answers::FollowFile::kFirstRead) + kFixIt, "/clear", Kind::Command, 1},
        {"a file of tool output", Agent::Claude, tool_output(100), std::nullopt, Kind::Sent, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempHome home;
        const fs::path path = home.root() / "c.jsonl";
        std::ofstream(path, std::ios::binary) << c.bytes;
        answers::FileSaid file(c.agent, path, 0, nullptr);
        const answers::FileSaid::Read read = file.read(1);
        EXPECT_EQ(read.changed, c.first.has_value());
        EXPECT_FALSE(read.anew);
        ASSERT_EQ(file.first().has_value(), c.first.has_value());
        if (c.first) {
            EXPECT_EQ(file.first()->text, *c.first);
            EXPECT_EQ(file.first()->kind, c.kind);
        }
        EXPECT_EQ(file.said().size(), c.said);
        EXPECT_FALSE(file.read(1).changed) << "nothing new";
    }
}

TEST(FileSaid, AFileReplacedSaysOnlyWhatItHolds) {
    testing_support::TempHome home;
    const fs::path path = home.root() / "c.jsonl";
    std::ofstream(path, std::ios::binary) << kFixIt;
    answers::FileSaid file(Agent::Claude, path, 0, nullptr);
    file.read(1);
    ASSERT_EQ(file.said().size(), 1u);

    // Another file put at its path, as an editor saves: begun by /clear.
    std::ofstream(home.root() / "new", std::ios::binary) << kClear;
    fs::rename(home.root() / "new", path);
    const answers::FileSaid::Read read = file.read(1);
    EXPECT_TRUE(read.anew);
    ASSERT_TRUE(file.first());
    EXPECT_EQ(file.first()->text, "/clear");
    ASSERT_EQ(file.said().size(), 1u);
    EXPECT_EQ(file.said().front().text, "/clear");
}

TEST(FileSaid, KeepsWhatWasWrittenSinceItsTimeAndTheNewestWithinItsBytes) {
    testing_support::TempHome home;
    const fs::path path = home.root() / "c.jsonl";
    // 13:06:22.800 and 13:06:25.148.
    std::ofstream(path, std::ios::binary) << kClear << kFixIt;
    answers::FileSaid file(Agent::Claude, path, 1'797'339'985'000, nullptr);
    file.read(1);
    ASSERT_TRUE(file.first()) << "the first is the file's, whenever it was written";
    EXPECT_EQ(file.first()->text, "/clear");
    ASSERT_EQ(file.said().size(), 1u);
    EXPECT_EQ(file.said().front().text, "fix it again");

    // Long messages: the oldest go, and what is kept says from when.
    const std::string long_text(answers::FileSaid::kSaidBytes / 2, 'a');
    for (int i = 0; i < 3; ++i)
        std::ofstream(path, std::ios::binary | std::ios::app)
            << R"({"type":"user","message":{"role":"user","content":")" << long_text << i
            << R"("},"timestamp":"2026-12-15T13:07:0)" << i << R"(.000Z"})" << "\n";
    file.read(1);
    ASSERT_EQ(file.said().size(), 1u);
    EXPECT_EQ(file.said().front().text, long_text + "2");
    EXPECT_EQ(file.kept_from(), 1'797'340'021'001u) << "after 13:07:01";
}
