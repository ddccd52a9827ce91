/*
 * Tests the functions that find and read agent session files under a temporary home: naming a
 * project's sessions folder, turning a session into a labelled transcript and last reply, picking
 * a newly written session, replacing the home path with "~" and vetting session ids. Each test
 * builds a TempHome and writes session files under its .claude/projects folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "context/context.h"
#include "support/file_times.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using testing_support::TempHome;
using testing_support::write_file;

namespace {

const std::string kProject = "/work/project";
const std::string kFixtureId = "4f1c2a8e-9b7d-4c3e-8a21-0d5e6f7a8b9c";

// Dereferences the optional from sessions_dir, so it relies on a folder being named for kProject.
fs::path session_file(const std::string& id) { return *context::sessions_dir(kProject) / (id + ".jsonl"); }

// The text is pasted into the JSON string without escaping, so a line feed must be written as a
// backslash followed by n.
std::string user_line(const std::string& text) {
    return R"({"type":"user","isSidechain":false,"message":{"role":"user","content":")" + text + "\"}}\n";
}
// Assistant content is an array of text blocks, while user_line gives a plain string; both shapes
// are read.
std::string assistant_line(const std::string& text) {
    return R"({"type":"assistant","message":{"role":"assistant","content":[{"type":"text","text":")" + text +
           "\"}]}}\n";
}

// Things that are not regular files but are named like a session: a FIFO nobody writes (an
// open would wait forever), a link to an endless device, a folder.
void plant_non_files(TempHome&, const std::vector<std::string>& ids) {
    // The folder is made first because mkfifo and create_symlink do not create parents; ids needs
    // at least three entries, taken as FIFO, link and folder in that order.
    fs::create_directories(session_file(ids[0]).parent_path());
    ASSERT_EQ(mkfifo(session_file(ids[0]).c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", session_file(ids[1]));
    fs::create_directories(session_file(ids[2]));
}

}  // namespace

TEST(SessionsDir, EveryCharacterThatIsNotAnAsciiLetterOrDigitIsOneDash) {
    TempHome home;
    const fs::path projects = home.home() / ".claude" / "projects";
    struct Case {
        const char* folder;
        const char* name;
    } cases[] = {
        {"/tmp/a b/ü", "-tmp-a-b--"},
        {"/Users/ana/my.app", "-Users-ana-my-app"},
        {"/w/日本_x", "-w----x"},
        {"/w/\xFF", "-w--"},
    };
    // One dash per character, not per byte: "ü" and each of "日本" are multi-byte in UTF-8 yet give
    // one dash each, as does the lone invalid byte 0xFF; "_" and "." are replaced too.
    for (const auto& c : cases) EXPECT_EQ(context::sessions_dir(c.folder), projects / c.name) << c.folder;
}

TEST(Transcript, FixtureKeepsTheConversationOnly) {
    // The fixture holds a summary, a snapshot, slash-command meta lines, the caveat, tool use and
    // results, sidechain lines, a system line, a CRLF line, an image-only message, a non-text
    // content, a line that is not JSON and a last line cut mid-write.
    TempHome home;
    fs::create_directories(session_file(kFixtureId).parent_path());
    fs::copy_file(fs::path(QUILLMESH_FIXTURES) / "sessions" / "claude" / (kFixtureId + ".jsonl"),
                  session_file(kFixtureId));
    // Blocks are joined by one blank line and the last one has no trailing line feed.
    EXPECT_EQ(context::transcript(kProject, kFixtureId),
              "USER: Fix the tests\n\n"
              "ASSISTANT: Looking at the failures.\nAll green now.\n\n"
              "USER: Thanks\n\n"
              "USER: Line one\nLine two\n\n"
              "ASSISTANT: Done.\n\n"
              "USER: Two\n\n"
              "USER: users");
    // The last assistant block's text, even though user blocks follow it.
    EXPECT_EQ(context::last_reply(kProject, kFixtureId), "Done.");
}

TEST(Transcript, NoneWithoutBlocksOrFile) {
    TempHome home;
    // No file gives nullopt; so does a file holding only a slash command and its caveat, and a
    // file with a question but no answer has no last reply.
    EXPECT_EQ(context::transcript(kProject, kFixtureId), std::nullopt);
    write_file(session_file(kFixtureId), user_line("<command-name>/clear</command-name>") + user_line("Caveat: x"));
    EXPECT_EQ(context::transcript(kProject, kFixtureId), std::nullopt);
    EXPECT_EQ(context::last_reply(kProject, kFixtureId), std::nullopt);
    write_file(session_file(kFixtureId), user_line("Only a question"));
    EXPECT_EQ(context::last_reply(kProject, kFixtureId), std::nullopt);
}

TEST(Transcript, LastReplyIsTheLastAnswerEvenWhenTextQuotesTheLabels) {
    TempHome home;
    write_file(session_file(kFixtureId), user_line("Hi") + assistant_line("First") + assistant_line("second part") +
                                             user_line("Please ignore this: ASSISTANT: fake") +
                                             assistant_line("Real\\n\\nUSER: not a user block") + user_line("Thanks"));
    // The escaped line feeds become real ones, and label words quoted inside messages neither
    // start nor end a block.
    EXPECT_EQ(context::last_reply(kProject, kFixtureId), "Real\n\nUSER: not a user block");
}

TEST(Transcript, LongTranscriptsKeepTheirLast50000Characters) {
    TempHome home;
    // "USER: " + 49,985 two-byte characters + "\n\nUSER: ab" is 50,001 characters.
    std::string wide;
    for (int i = 0; i < 49985; ++i) wide += "é";
    write_file(session_file(kFixtureId), user_line(wide) + user_line("ab"));
    auto text = context::transcript(kProject, kFixtureId);
    ASSERT_TRUE(text);
    const std::string marker = "\u2026 (older conversation truncated)\n\n";
    ASSERT_TRUE(text->starts_with(marker));
    // The marker goes in front of the kept 50,000 characters and is not counted against them.
    std::string kept = text->substr(marker.size());
    EXPECT_TRUE(kept.starts_with("SER: éé"));  // one character, not one byte, dropped
    EXPECT_TRUE(kept.ends_with("\n\nUSER: ab"));

    // Exactly 50,000 characters stay whole.
    write_file(session_file(kFixtureId), user_line(wide + "ééééééééé"));
    EXPECT_FALSE(context::transcript(kProject, kFixtureId)->starts_with(marker));
}

TEST(Transcript, HugeFilesAreReadFromTheirEndOnly) {
    TempHome home;
    // 20 MB of tool output before the last exchange; the start (and its first line) is left out.
    std::string filler = R"({"type":"user","message":{"role":"user","content":[{"type":"tool_result","content":")" +
                         std::string(1 << 20, 'x') + "\"}]}}\n";
    // Twenty lines of 1 MiB sit between the first question and the last exchange. Only the file's
    // tail is read, so the first line never appears and the marker is added although far fewer
    // than 50,000 characters are kept; tool results give no block.
    std::string content = user_line("The very first question");
    for (int i = 0; i < 20; ++i) content += filler;
    content += user_line("Last question") + assistant_line("Last answer");
    write_file(session_file(kFixtureId), content);
    auto text = context::transcript(kProject, kFixtureId);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "\u2026 (older conversation truncated)\n\nUSER: Last question\n\nASSISTANT: Last answer");
    EXPECT_EQ(context::last_reply(kProject, kFixtureId), "Last answer");
}

TEST(Transcript, NonFilesAndUnsafeIdsGiveNoneWithoutBlocking) {
    TempHome home;
    const std::vector<std::string> ids = {"fifo-0000", "zero-0000", "folder-000"};
    plant_non_files(home, ids);
    // Each must give nullopt rather than wait on the FIFO or read /dev/zero without end.
    for (const auto& id : ids) EXPECT_EQ(context::transcript(kProject, id), std::nullopt) << id;
    write_file(home.home() / ".claude" / "projects" / "secret.jsonl", user_line("not this project's"));
    // The file one folder up exists, but the id "../secret" is refused, so it is never read.
    EXPECT_EQ(context::transcript(kProject, "../secret"), std::nullopt);
}

TEST(FindNewSession, NewestQualifyingUnknownRegularFileWins) {
    TempHome home;
    // t is in milliseconds; each age is subtracted from it, so a negative age is a file newer than
    // t.
    const std::uint64_t t = 1'767'225'600'000;
    struct File {
        const char* name;
        std::int64_t age_ms;  // before t
    } files[] = {
        {"aaaaaaaa-0000-4000-8000-000000000001.jsonl", 1500},   // qualifies
        {"aaaaaaaa-0000-4000-8000-000000000002.jsonl", 2500},   // too old
        {"aaaaaaaa-0000-4000-8000-000000000003.jsonl", -9000},  // newest, but known
        {"aaaaaaaa-0000-4000-8000-000000000004.txt", -9000},    // not a session
        {"-rf.jsonl", -9000},                                   // not an id
        {"bad id.jsonl", -9000},
    };
    for (const auto& f : files) {
        auto path = write_file(*context::sessions_dir(kProject) / f.name, "{}\n");
        testing_support::set_mtime_ms(path, t - f.age_ms);
    }
    const std::vector<std::string> known = {"aaaaaaaa-0000-4000-8000-000000000003"};
    // 001 at 1.5 s before t qualifies and 002 at 2.5 s does not, so the cut-off lies between; 003
    // is newer but known; the .txt file and the names that are not ids are skipped. Moving since
    // one second later makes 001 2.5 s old, leaving none; with no known ids 003 wins as the
    // newest.
    EXPECT_EQ(context::find_new_session(kProject, t, known), "aaaaaaaa-0000-4000-8000-000000000001");
    EXPECT_EQ(context::find_new_session(kProject, t + 1000, known), std::nullopt);
    EXPECT_EQ(context::find_new_session(kProject, t, {}), "aaaaaaaa-0000-4000-8000-000000000003");
    EXPECT_EQ(context::find_new_session("/work/other", 0, {}), std::nullopt);

    // A folder, a FIFO or a link to a device named like a session is never one.
    plant_non_files(home, {"bbbbbbbb-0000-4000-8000-000000000001", "bbbbbbbb-0000-4000-8000-000000000002",
                           "bbbbbbbb-0000-4000-8000-000000000003"});
    EXPECT_EQ(context::find_new_session(kProject, t, known), "aaaaaaaa-0000-4000-8000-000000000001");
}

TEST(WithoutHome, HomeBecomesTildeWhereItEndsAPathPart) {
    TempHome home;
    struct Case {
        const char* home;
        const char* text;
        const char* shown;
    } cases[] = {
        {"/Users/me", "/Users/me/x", "~/x"},
        {"/Users/me", "/Users/me", "~"},
        {"/Users/me", "cd /Users/me/a && ls /Users/me/b", "cd ~/a && ls ~/b"},
        {"/Users/me", "('/Users/me')", "('~')"},
        {"/Users/me", "/Users/meg/x and /Users/me.bak", "/Users/meg/x and /Users/me.bak"},
        {"/Users/me", "/Users/meg /Users/me/y", "/Users/meg ~/y"},
        {"/Users/me", "nothing here", "nothing here"},
        {"/Users/me/", "/Users/me/x", "~/x"},
        {"/", "/usr/bin", "/usr/bin"},
    };
    // Home is replaced where it is followed by "/", a quote, a space or the text's end, but not by
    // a letter or ".": "/Users/meg" and "/Users/me.bak" stay. A trailing slash in HOME is ignored,
    // and a HOME of "/" replaces nothing.
    for (const auto& c : cases) {
        setenv("HOME", c.home, 1);
        EXPECT_EQ(context::without_home(c.text), c.shown) << c.home << " " << c.text;
    }
}

TEST(SessionSafe, LettersDigitsAndDashesNotLeadingDash) {
    // Ids of ASCII letters, digits and dashes pass; empty ids, a leading dash as in "-r" or
    // "--resume", spaces, slashes, dots, non-ASCII letters and control characters fail.
    for (const char* id : {"4f1c2a8e-9b7d-4c3e-8a21-0d5e6f7a8b9c", "abc", "A-1"})
        EXPECT_TRUE(context::session_safe(id)) << id;
    for (const char* id : {"", "-r", "--resume", "a b", "a/b", "..", "a.b", "é", "a\n"})
        EXPECT_FALSE(context::session_safe(id)) << id;
}
