#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "codex/codex.h"
#include "support/file_times.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using testing_support::TempHome;
using testing_support::write_file;

namespace {

const fs::path kFixtures = fs::path(QUILLMESH_FIXTURES) / "sessions" / "codex";
const std::string kProject = "/work/project";
std::string id(char last) { return std::string("0199a1b2-0000-7000-8000-00000000000") + last; }

fs::path sessions() { return *codex::home() / "sessions"; }

// Copies a fixture session into a day folder with its modification time at its start.
void install(const std::string& name, const std::string& day = "2025/10/01") {
    auto dest = sessions() / day / name;
    fs::create_directories(dest.parent_path());
    fs::copy_file(kFixtures / name, dest);
    testing_support::set_mtime_ms(dest, codex::parse_ts("2025-10-01T12:00:09Z"));
}

std::string rollout(char last, const char* time) {
    return std::string("rollout-2025-10-01T") + time + "-" + id(last) + ".jsonl";
}

}  // namespace

TEST(CodexHome, EnvironmentFirstThenTheHomeFolder) {
    TempHome home;
    EXPECT_EQ(codex::home(), home.home() / ".codex");
    setenv("CODEX_HOME", "", 1);
    EXPECT_EQ(codex::home(), home.home() / ".codex");
    setenv("CODEX_HOME", "/x", 1);
    EXPECT_EQ(codex::home(), fs::path("/x"));
    EXPECT_EQ(sessions(), fs::path("/x/sessions"));
}

TEST(CodexSafe, LettersDigitsDashDotUnderscoreNoLeadingDash) {
    for (std::string s : {std::string("gpt-5-codex"), std::string("gpt-5.1"), std::string("o4_mini"), id('a')})
        EXPECT_TRUE(codex::safe(s)) << s;
    for (const char* s : {"", "-m", "--dangerously-bypass-approvals-and-sandbox", "a b", "a/b", "a;b", "é", "x\n"})
        EXPECT_FALSE(codex::safe(s)) << s;
}

TEST(ParseTs, ReadsFieldsByPositionAsUtc) {
    struct Case {
        const char* text;
        std::uint64_t ms;
    } cases[] = {
        {"2026-01-01T00:00:00Z", 1'767'225'600'000},
        {"2026-01-01T00:00:00.5Z", 1'767'225'600'500},
        {"2026-01-01T00:00:00.123456Z", 1'767'225'600'123},
        {"2026-01-01T00:00:00.05", 1'767'225'600'050},
        {"2026-01-01 00:00:00+05:00", 1'767'225'600'000},  // the zone is ignored
        {"2026/01/01x00h00m00", 1'767'225'600'000},        // separators are not examined
        {"2026-01-01T00:00:00.x", 1'767'225'600'000},
        {"2026-01-01T00:00:00·", 1'767'225'600'000},  // characters, not bytes
        {"2000-02-29T23:59:59.999Z", 951'868'799'999},
        {"1970-01-01T00:00:00Z", 0},
        {"1969-12-31T23:59:59Z", 0},
        {"2026-01-01T00:00:0", 0},
        {"2026-0a-01T00:00:00Z", 0},
        {"2026-13-01T00:00:00Z", 0},
        {"2026-01-01T24:00:00Z", 0},
        {"2026-01-01T00:00:+1Z", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(codex::parse_ts(c.text), c.ms) << c.text;
}

TEST(RecentDayDirs, NewestFirstAcrossYearsAndCapped) {
    TempHome home;
    for (const char* day : {"2025/12/30", "2025/12/31", "2026/01/01", "2025/11/15", "2024/01/01"})
        fs::create_directories(sessions() / day);
    write_file(sessions() / "2027", "a file, not a year");
    write_file(sessions() / "2026" / "02", "a file, not a month");
    auto days = codex::recent_day_dirs(sessions(), 4);
    std::vector<fs::path> expected = {sessions() / "2026/01/01", sessions() / "2025/12/31", sessions() / "2025/12/30",
                                      sessions() / "2025/11/15"};
    EXPECT_EQ(days, expected);
    EXPECT_EQ(codex::recent_day_dirs(sessions(), 100).size(), 5u);
    EXPECT_TRUE(codex::recent_day_dirs(sessions(), 0).empty());
    EXPECT_TRUE(codex::recent_day_dirs(home.root() / "missing", 3).empty());
}

TEST(SessionExists, ByFileNameInTheNewest400Days) {
    TempHome home;
    write_file(sessions() / "2025/10/01" / ("anything-" + id('a') + ".jsonl"), "");
    EXPECT_TRUE(codex::session_exists(id('a')));
    EXPECT_FALSE(codex::session_exists(id('b')));
    EXPECT_FALSE(codex::session_exists("0000-" + id('a')));

    // Unsafe ids are never looked for, even when a file carries them.
    for (const char* bad : {"a b", "a/b", "--last"}) {
        write_file(
            sessions() / "2025/10/01" / (std::string("rollout-") + (std::string(bad) == "a/b" ? "x" : bad) + ".jsonl"),
            "");
        EXPECT_FALSE(codex::session_exists(bad)) << bad;
    }
    // A folder named like a session is not one.
    fs::create_directories(sessions() / "2025/10/01" / ("rollout-" + id('c') + ".jsonl"));
    EXPECT_FALSE(codex::session_exists(id('c')));

    // 400 newer days push the session out of reach.
    for (int d = 0; d < 400; ++d)
        fs::create_directories(sessions() / "2026" / std::to_string(100 + d / 28) / std::to_string(10 + d % 28));
    EXPECT_FALSE(codex::session_exists(id('a')));
}

TEST(CodexFindNewSession, EarliestCandidateOfTheProjectFromFixtures) {
    TempHome home;
    // a: 12:00:00.100, b: 12:00:02, c: other folder, d: no payload, e: session_id and the line's
    // timestamp (12:00:01.5), and an id that would be read as an option.
    install(rollout('a', "12-00-00"));
    install(rollout('b', "12-00-02"));
    install(rollout('c', "12-00-01"));
    install(rollout('d', "12-00-01"));
    install(rollout('e', "12-00-01"));
    install("rollout-2025-10-01T12-00-00---dangerously-bypass-approvals-and-sandbox.jsonl");
    const std::uint64_t t0 = codex::parse_ts("2025-10-01T12:00:00.100Z");
    struct Case {
        std::uint64_t start;
        std::vector<std::string> known;
        std::optional<std::string> found;
    } cases[] = {
        // a starts at t0, e at t0 + 1.4 s, b at t0 + 1.9 s; the option-like id at t0 - 1.1 s is
        // the earliest but never bound.
        {t0 - 10000, {}, id('a')},
        {t0 + 4000, {}, id('a')},
        {t0 + 5000, {}, id('a')},
        {t0 + 5001, {}, id('e')},
        {t0 + 6000, {}, id('e')},
        {t0 + 6401, {}, id('b')},
        {t0 + 6901, {}, std::nullopt},
        {t0, {id('a'), id('e')}, id('b')},
        {t0, {id('a'), id('b'), id('e')}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(codex::find_new_session(kProject, c.start, c.known), c.found) << c.start - t0;
    EXPECT_EQ(codex::find_new_session("/work/other", t0, {}), id('c'));
    EXPECT_EQ(codex::find_new_session("/work/project/", t0, {}), std::nullopt);
}

TEST(CodexFindNewSession, OnlyTheNewestThreeDaysAndRecentRegularFilesAreOpened) {
    TempHome home;
    const std::uint64_t t0 = codex::parse_ts("2025-10-01T12:00:00.100Z");
    install(rollout('a', "12-00-00"), "2025/09/27");  // the fourth-newest day
    for (const char* day : {"2025/09/28", "2025/09/29", "2025/09/30"}) fs::create_directories(sessions() / day);
    EXPECT_EQ(codex::find_new_session(kProject, t0, {}), std::nullopt);

    install(rollout('b', "12-00-02"), "2025/09/30");
    // Written long before the start: passed over on its time alone, whatever its first line says.
    testing_support::set_mtime_ms(sessions() / "2025/09/30" / rollout('b', "12-00-02"), t0 - 60000);
    EXPECT_EQ(codex::find_new_session(kProject, t0, {}), std::nullopt);
    testing_support::set_mtime_ms(sessions() / "2025/09/30" / rollout('b', "12-00-02"), t0);
    EXPECT_EQ(codex::find_new_session(kProject, t0, {}), id('b'));

    // A FIFO nobody writes, a link to an endless device, a folder and a first line too long to
    // be metadata: each is skipped, and nothing blocks.
    const fs::path day = sessions() / "2025/09/29";
    ASSERT_EQ(mkfifo((day / ("rollout-" + id('f') + ".jsonl")).c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", day / ("rollout-" + id('z') + ".jsonl"));
    fs::create_directories(day / ("rollout-" + id('d') + ".jsonl"));
    std::string huge = R"({"payload":{"id":")" + id('h') +
                       R"(","cwd":"/work/project","timestamp":"2025-10-01T11:59:58Z","pad":")" +
                       std::string(5 << 20, 'x') + "\"}}\n";
    write_file(day / ("rollout-" + id('h') + ".jsonl"), huge);
    for (const auto& entry : fs::directory_iterator(day)) testing_support::set_mtime_ms(entry.path(), t0);
    EXPECT_EQ(codex::find_new_session(kProject, t0, {}), id('b'));
}

TEST(CodexModels, ListedInFileOrderWithoutHiddenOnes) {
    TempHome home;
    EXPECT_TRUE(codex::models().empty());
    fs::create_directories(*codex::home());
    fs::copy_file(kFixtures / "models_cache.json", *codex::home() / "models_cache.json");
    std::vector<codex::Model> expected = {{"gpt-5-codex", "GPT-5 Codex"}, {"gpt-5", "GPT-5"}, {"o-mini", "o-mini"}};
    EXPECT_EQ(codex::models(), expected);
    for (const char* broken : {"{\"models\": 3}", "[]", "{\"models\": [", ""}) {
        write_file(*codex::home() / "models_cache.json", broken);
        EXPECT_TRUE(codex::models().empty()) << broken;
    }
}

TEST(CodexModels, ReadOncePerRun) {
    TempHome home;
    write_file(*codex::home() / "models_cache.json", R"({"models":[{"slug":"first"}]})");
    const auto& first = codex::models_once();
    write_file(*codex::home() / "models_cache.json", R"({"models":[{"slug":"second"}]})");
    EXPECT_EQ(codex::models_once(), first);
    EXPECT_EQ(first, (std::vector<codex::Model>{{"first", "first"}}));
}
