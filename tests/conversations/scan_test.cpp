/*
 * Tests conversations::scan, which lists a project's session files as Conv entries, and the
 * team-file reader team_of and read_range. The Scan fixture writes JSONL sessions into the folder
 * context::sessions_dir gives for the project. It dates each file by its modification time
 * relative to kNow, the fixed clock passed to scan. Records come from two helpers: user builds a
 * user message, and padding builds a system record that makes a file long enough to be listed. A
 * workspace.json under .crewboard gives per-session titles, leads and roles.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "context/context.h"
#include "conversations/conversations.h"
#include "support/file_times.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using conversations::Conv;
using conversations::TeamInfo;
using testing_support::set_mtime_ms;
using testing_support::TempHome;
using testing_support::write_file;

namespace {

// A fixed "now" in milliseconds; file ages are subtracted from it, so the day cutoffs do not
// depend on the real clock.
constexpr std::uint64_t kNow = 1'700'000'000'000;
constexpr std::uint64_t kDay = 86'400'000;

// The content is spliced in as raw JSON, so callers pass a quoted string, an array or an object.
std::string user(const std::string& content, bool sidechain = false) {
    return std::string(R"({"parentUuid":null,"isSidechain":)") + (sidechain ? "true" : "false") +
           R"(,"type":"user","message":{"role":"user","content":)" + content + "}}\n";
}
// Tool output and other records that make a session long enough to count.
std::string padding(std::size_t bytes = 2'100) {
    // With the default 2,100 bytes the record is over the 2,000-byte minimum that
    // WhichSessionsCountAndTheirOrder pins down.
    return R"({"type":"system","content":")" + std::string(bytes, 'x') + "\"}\n";
}

struct Scan : ::testing::Test {
    TempHome home;
    fs::path project = home.root() / "shop";
    // Depends on project, which depends on home, so these members must keep this declaration
    // order.
    fs::path sessions = *context::sessions_dir(project.string());

    void SetUp() override { fs::create_directories(project); }
    // A session file dated `age` ms before kNow.
    fs::path session(const std::string& id, const std::string& text, std::uint64_t age = 0,
                     const fs::path& folder = {}) {
        fs::path f = write_file((folder.empty() ? sessions : folder) / (id + ".jsonl"), text);
        // For example, age 1000 gives modified_ms kNow − 1000, as
        // TitlesFromTitleRecordsFirstMessagesOrTheDefault checks.
        set_mtime_ms(f, kNow - age);
        return f;
    }
    void team(const std::string& json) { write_file(project / ".crewboard" / "workspace.json", json); }
    std::vector<Conv> scan(const std::vector<std::string>& open = {}, const std::vector<Conv>& previous = {}) {
        return conversations::scan(project.string(), open, previous, kNow);
    }
    std::vector<std::string> ids(const std::vector<Conv>& convs) {
        std::vector<std::string> out;
        for (const auto& c : convs) out.push_back(c.id);
        return out;
    }
};

}  // namespace

// The cases show the rules: the ai-title record that follows the custom title wins; a non-text
// custom title falls back to the first line of the first message; command messages, caveats,
// sidechains, non-content and non-JSON lines are skipped; text parts are joined and trimmed; a
// long title is cut to 70 characters; a blank one becomes "Conversation".
TEST_F(Scan, TitlesFromTitleRecordsFirstMessagesOrTheDefault) {
    struct Case {
        const char* id;
        std::string text;
        std::string title;
    } cases[] = {
        {"titled",
         user(R"("Start")") +
             R"({"type":"custom-title","customTitle":"Old name"})"
             "\n" +
             padding() +
             R"({"type":"ai-title","aiTitle":"  Payments refactor "})"
             "\n",
         "Payments refactor"},
        // A custom title that is not text does not fall back to the record's own AI title.
        {"numbered",
         user(R"("Fix the build\nand run tests")") + padding() +
             R"({"type":"custom-title","customTitle":7,"aiTitle":"Not this"})"
             "\n",
         "Fix the build"},
        {"passed-over",
         user(R"([{"type":"text","text":"<command-message>init</command-message>"}])") +
             user(R"("Caveat: the messages below were generated")") + user(R"("Side work")", true) +
             user(R"({"not":"content"})") + "not json\n" +
             user(R"([{"type":"text","text":"  Make the"},{"type":"image"},{"type":"text","text":"header sticky"}])") +
             padding(),
         "Make the header sticky"},
        {"long", user("\"" + std::string(100, 'y') + "\"") + padding(), std::string(70, 'y')},
        {"nothing", padding() + user(R"("   ")"), "Conversation"},
    };
    for (const auto& c : cases) session(c.id, c.text, 1000);
    auto convs = scan();
    ASSERT_EQ(convs.size(), std::size(cases));
    for (const auto& c : cases) {
        auto it = std::find_if(convs.begin(), convs.end(), [&](const Conv& v) { return v.id == c.id; });
        ASSERT_NE(it, convs.end()) << c.id;
        EXPECT_EQ(it->title, c.title) << c.id;
        EXPECT_EQ(it->path, sessions / (std::string(c.id) + ".jsonl"));
        EXPECT_EQ(it->modified_ms, kNow - 1000);
        EXPECT_FALSE(it->worktree);
    }
}

TEST_F(Scan, WhichSessionsCountAndTheirOrder) {
    team(R"({"nodes":[{"id":"p1","sessionId":"old-member"},{"id":"p2","sessionId":"open-member"}]})");
    // 1,999 bytes is one byte short and left out, while exactly 2,000 counts; eight days is too
    // old, but seven still counts.
    session("short", user(R"("hi")") + std::string(1'999 - user(R"("hi")").size(), '\n'));
    session("just-long-enough", user(R"("hi")") + std::string(2'000 - user(R"("hi")").size(), '\n'), 5);
    session("eight-days", padding(), 8 * kDay);
    session("seven-days", padding(), 7 * kDay);
    // Thirty days old, yet listed because the team file names it, and it is placed first; open
    // sessions are left out even when they belong to the team.
    session("old-member", padding(), 30 * kDay);
    session("open-member", padding());
    session("open", padding());
    session("newest", padding(), 1);
    write_file(sessions / "notes.txt", padding());
    fs::create_directories(sessions / "folder.jsonl");
    // A .txt file, a directory and a FIFO named .jsonl must all be left out.
    ASSERT_EQ(mkfifo((sessions / "fifo.jsonl").c_str(), 0600), 0);
    EXPECT_EQ(ids(scan({"open", "open-member"})),
              (std::vector<std::string>{"old-member", "newest", "just-long-enough", "seven-days"}));
}

TEST_F(Scan, AtMostFortyNewestFirst) {
    // The age grows with i, so s0 is newest and s40 through s49 fall past the cap of 40.
    for (int i = 0; i < 50; ++i) session("s" + std::to_string(i), padding(), std::uint64_t(i) * 1000);
    auto convs = scan();
    ASSERT_EQ(convs.size(), 40u);
    EXPECT_EQ(convs.front().id, "s0");
    EXPECT_EQ(convs.back().id, "s39");
}

TEST_F(Scan, WorktreeFoldersBesideTheSessionsFolder) {
    session("main", padding());
    // Folders named after the sessions folder plus "--" are worktrees, and the rest of the name
    // after "claude-worktrees-" becomes the worktree label; a single dash, as in "-other", is not
    // matched.
    session("feature", padding(), 10, fs::path(sessions.string() + "--claude-worktrees-feature-x"));
    session("tmp", padding(), 20, fs::path(sessions.string() + "--tmp"));
    session("other", padding(), 0, fs::path(sessions.string() + "-other"));
    auto convs = scan();
    ASSERT_EQ(ids(convs), (std::vector<std::string>{"main", "feature", "tmp"}));
    EXPECT_FALSE(convs[0].worktree);
    EXPECT_EQ(convs[1].worktree, "feature-x");
    EXPECT_EQ(convs[2].worktree, "tmp");
}

TEST_F(Scan, TitleIsReusedWhileTheLengthStays) {
    fs::path f = session("a", user(R"("First title")") + padding());
    team(R"({"nodes":[{"id":"p1","sessionId":"a","customTitle":" Team name "}]})");
    auto first = scan();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].title, "Team name");
    // The team file drops it; the length is the same, so the title stays.
    team(R"({"nodes":[]})");
    // The earlier scan is passed as previous, and the file size is unchanged, so the title is
    // taken from it rather than read again.
    EXPECT_EQ(scan({}, first)[0].title, "Team name");
    // "Second title" is one byte longer, so the size changes and the title is read afresh.
    write_file(f, user(R"("Second title")") + padding());
    set_mtime_ms(f, kNow);
    EXPECT_EQ(scan({}, first)[0].title, "Second title");
}

TEST_F(Scan, TeamFile) {
    struct Case {
        const char* name;
        std::string json;
        std::map<std::string, TeamInfo> want;
    } cases[] = {
        {"lead, role and title",
         R"({"nodes":[{"id":"p1","sessionId":"lead","customTitle":" Lead "},
                      {"id":"p2","workerSessionId":"w","sessionId":"ignored","masterPaneId":"p1","workerRole":" QA "}]})",
         {{"lead", {std::nullopt, std::nullopt, "Lead"}}, {"w", {"lead", "QA", std::nullopt}}}},
        {"null masterPaneId hides parentId",
         R"({"nodes":[{"id":"p1","sessionId":"lead"},{"id":"p2","sessionId":"w","masterPaneId":null,"parentId":"p1"}]})",
         {{"lead", {}}, {"w", {}}}},
        {"parentId without masterPaneId",
         R"({"nodes":[{"id":"p1","sessionId":"lead"},{"id":"p2","sessionId":"w","parentId":"p1"}]})",
         {{"lead", {}}, {"w", {"lead", std::nullopt, std::nullopt}}}},
        {"own lead",
         R"({"nodes":[{"id":"p1","sessionId":"s","parentId":"p1"},{"id":"p2","sessionId":"s2","parentId":"p3"}]})",
         {{"s", {}}, {"s2", {}}}},
        {"empty worker id falls back; blanks are none",
         R"({"nodes":[{"id":"p1","workerSessionId":"","sessionId":"s","workerRole":"  ","customTitle":3},{"id":"p2"},7]})",
         {{"s", {}}}},
        {"no nodes", R"({"nodes":{}})", {}},
        {"not json", R"({"nodes":[)", {}},
    };
    // TeamInfo is filled as lead session, role, title. A worker's lead comes from masterPaneId, or
    // from parentId when masterPaneId is absent; an explicit null hides parentId, and a pane that
    // names itself or an unknown pane gets no lead. Blank or non-text values count as none.
    for (const auto& c : cases) {
        team(c.json);
        EXPECT_EQ(conversations::team_of(project), c.want) << c.name;
    }
}

TEST_F(Scan, OversizedTeamFileIsIgnored) {
    std::string json = R"({"nodes":[{"id":"p1","sessionId":"s"}]})";
    // 8,000,000 bytes is still read; one byte more and the file is ignored.
    team(json + std::string(8'000'000 - json.size(), ' '));
    EXPECT_EQ(conversations::team_of(project).size(), 1u);
    team(json + std::string(8'000'001 - json.size(), ' '));
    EXPECT_TRUE(conversations::team_of(project).empty());
}

TEST_F(Scan, ReadRange) {
    fs::path f = write_file(home.root() / "r.txt", "line one\nline two\n\xff");
    // With false the first bytes are read, with true the last; the trailing invalid byte decodes
    // to U+FFFD, a count past the end gives the whole file, and a missing file gives no value.
    EXPECT_EQ(conversations::read_range(f, false, 6), "line o");
    EXPECT_EQ(conversations::read_range(f, true, 6), " two\n\uFFFD");
    EXPECT_EQ(conversations::read_range(f, true, 100), "line one\nline two\n\uFFFD");
    EXPECT_FALSE(conversations::read_range(home.root() / "missing", true, 6));
}
