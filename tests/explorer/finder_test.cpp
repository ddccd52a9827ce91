#include "explorer/finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace explorer {
namespace {

using Offsets = std::vector<std::uint32_t>;

Offsets range(std::uint32_t from, std::uint32_t to) {
    Offsets out;
    for (std::uint32_t i = from; i <= to; ++i) out.push_back(i);
    return out;
}

FileIndex index_of(std::vector<std::string> paths) { return FileIndex::make("/p", std::move(paths), app::Instant{}); }

std::vector<std::string> paths_of(const std::vector<Hit>& hits) {
    std::vector<std::string> out;
    for (const Hit& h : hits) out.push_back(h.path);
    return out;
}

// `count` paths of `shortest` to `longest` bytes drawn from `alphabet`.
std::vector<std::string> random_paths(unsigned seed, int count, std::string_view alphabet, int shortest, int longest) {
    std::mt19937 random(seed);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        std::string p;
        int len = shortest + int(random() % unsigned(longest - shortest + 1));
        for (int k = 0; k < len; ++k) p += alphabet[random() % alphabet.size()];
        paths.push_back(p);
    }
    return paths;
}

struct ScoreCase {
    const char* query;
    const char* path;
    std::optional<std::int32_t> score;
    Offsets offsets;
};

TEST(Finder, ScoresWordsAgainstThePath) {
    const ScoreCase cases[] = {
        // The word starts the file name: 260 + 4 × 4.
        {"main", "src/main.rs", 276, range(4, 7)},
        // After a separator inside the name, and in the middle of a word.
        {"rs", "src/main.rs", 238, range(9, 10)},
        {"ain", "src/main.rs", 212, range(5, 7)},
        // Scattered in the name: m after "/" (2 + 8 + 4), n two bytes on (2 − 4 + 4), + 40.
        {"mn", "src/main.rs", 56, {4, 7}},
        // Not in the name at all: found whole in the folder part.
        {"src", "src/main.rs", 89, range(0, 2)},
        // Scattered over the whole path: s (2 + 8), m three bytes on (2 − 6 + 8 + 4).
        {"sm", "src/main.rs", 18, {0, 4}},
        // Too spread out to count (total 2 < 10), and a letter that is not there.
        {"xz", "x123456789z", std::nullopt, {}},
        {"q", "src/main.rs", std::nullopt, {}},
        // Case does not matter on either side.
        {"MAIN", "src/Main.rs", 276, range(4, 7)},
        // Two words are a conjunction; scores add up and offsets follow the word order.
        {"rs main", "src/main.rs", 238 + 276, {9, 10, 4, 5, 6, 7}},
        {"main zzz", "src/main.rs", std::nullopt, {}},
        // The path length takes 1 per 12 bytes.
        {"main", "some/deep/folder/main.rs", 276 - 2, range(17, 20)},
        // Letters whose lower case has another length (U+0130 two bytes, its lower case one;
        // U+023A two, its lower case three): offsets still name the path's own bytes.
        {"a", "\xC4\xB0stanbul/a.txt", 263, {10}},
        {"istanbul", "istanbul_\xC4\xB0.txt", 291, range(0, 7)},
        {"cd", "ab_\xC4\xB0_cd.txt", 237, {6, 7}},
        {"b", "\xC8\xBA" "b.c", 204, {2}},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(std::string(c.query) + " / " + c.path);
        auto hit = score_path(query_words(c.query), c.path);
        ASSERT_EQ(hit.has_value(), c.score.has_value());
        if (!hit) continue;
        EXPECT_EQ(hit->score, *c.score);
        EXPECT_EQ(hit->offsets, c.offsets);
    }
}

TEST(Finder, QueryWordsSplitAtUnicodeWhiteSpaceAndLowerCase) {
    EXPECT_EQ(query_words("  Foo\u3000BAR\tbaz  "), (std::vector<std::string>{"foo", "bar", "baz"}));
    EXPECT_EQ(query_words("\u00C9T\u00C9"), (std::vector<std::string>{"\u00E9t\u00E9"}));
    EXPECT_TRUE(query_words(" \t\u2003").empty());
}

TEST(Finder, RanksNameOverFolderThenShorterPathThenIndexOrder) {
    FileIndex index = index_of({"main/x.rs", "ab/x.rs", "x/main.rs", "a/x.rs", "b/x.rs", "docs/readme.md"});
    EXPECT_EQ(paths_of(rank(query_words("main"), index)), (std::vector<std::string>{"x/main.rs", "main/x.rs"}));
    EXPECT_EQ(paths_of(rank(query_words("x.rs"), index)),
              (std::vector<std::string>{"a/x.rs", "b/x.rs", "ab/x.rs", "main/x.rs", "x/main.rs"}));
}

TEST(Finder, KeepsTheBest150InTheOrderOfAStableSort) {
    // Random paths over a small alphabet give many equal scores and lengths. The second set
    // adds capitals, a digit and bytes that share a bit of the byte sets ("." and DEL); the
    // third two-byte letters, one of them with a lower case of another length.
    std::vector<std::string> accented = random_paths(13, 3000, "ab/eEI", 2, 14);
    for (std::string& p : accented) {
        std::string out;
        for (char c : p)
            out += c == 'e' ? "\xC3\xA9" : c == 'E' ? "\xC3\x89" : c == 'I' ? "\xC4\xB0" : std::string(1, c);
        p = out;
    }
    const struct {
        std::vector<std::string> paths;
        std::vector<const char*> queries;
    } sets[] = {
        {random_paths(7, 3000, "ab/c_.d", 3, 16), {"a", "ab c", "d.c", "bad", "/"}},
        {random_paths(9, 3000, "aB/9_.\x7f-", 3, 16), {"b", "9", ".", "\x7f", "B9", "a.-", "x", "9 q"}},
        {accented, {"\xC3\xA9", "\xC3\x89", "b\xC3\xA9", "a /", "i"}},
    };
    for (const auto& [paths, queries] : sets) {
        const FileIndex index = index_of(paths);
        for (const char* query : queries) {
            SCOPED_TRACE(query);
            auto words = query_words(query);
            std::vector<Hit> all;
            for (const std::string& p : paths)
                if (auto h = score_path(words, p)) all.push_back(*h);
            std::stable_sort(all.begin(), all.end(), [](const Hit& a, const Hit& b) {
                return a.score != b.score ? a.score > b.score : a.path.size() < b.path.size();
            });
            if (all.size() > kMaxHits) all.resize(kMaxHits);
            auto hits = rank(words, index);
            ASSERT_EQ(hits.size(), all.size());
            for (std::size_t i = 0; i < hits.size(); ++i) {
                EXPECT_EQ(hits[i].path, all[i].path) << i;
                EXPECT_EQ(hits[i].score, all[i].score) << i;
                EXPECT_EQ(hits[i].offsets, all[i].offsets) << i;
            }
        }
    }
}

TEST(Finder, AQueryNarrowsWhenEveryEarlierWordLivesInANewOne) {
    using Words = std::vector<std::string>;
    const struct {
        Words before, now;
        bool narrows;
    } cases[] = {
        {{"ro"}, {"rou"}, true},         // a letter typed
        {{"ro"}, {"ro", "s"}, true},     // a second word begun
        {{"rt"}, {"rout"}, true},        // a letter typed inside the word
        {{"ro", "st"}, {"rost"}, true},  // both earlier words inside one
        {{"rou"}, {"ro"}, false},        // a letter taken back
        {{"ro", "s"}, {"ro"}, false},    // a word taken back
        {{"ro"}, {"or"}, false},         // another order
        {{}, {"r"}, false},              // nothing ranked before
    };
    for (const auto& c : cases) EXPECT_EQ(narrows(c.before, c.now), c.narrows) << c.before.size() << " " << c.now[0];
}

TEST(Finder, TypingAndTakingBackRanksAsTheWholeIndexWould) {
    // Paths whose scattered scores sit near the threshold, where a longer word may match a file
    // that its beginning did not: narrowing must keep those files.
    const std::vector<std::string> paths = random_paths(11, 4000, "abcx/_-.", 4, 23);
    Explorer ex;
    ex.index->value = index_of(paths);
    for (const char* query :
         {"a", "ab", "abc", "abcx", "abc", "ab", "ab ", "ab c", "ab c.", "ab c", "x", "xa", "x_a"}) {
        SCOPED_TRACE(query);
        ex.query = query;
        const auto& hits = ex.search("/p").hits;
        const auto all = rank(query_words(query), *ex.index->value);
        ASSERT_EQ(paths_of(hits), paths_of(all));
        for (std::size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(hits[i].offsets, all[i].offsets) << i;
    }
}

TEST(Finder, RanksAgainOnlyWhenTheQueryOrTheIndexChanges) {
    Explorer ex;
    ex.index->value = index_of({"a.rs"});
    ex.query = "a";
    EXPECT_EQ(ex.search("/p").hits.size(), 1u);
    // The same build of the index (as its serial says) with the same query: the last ranking.
    const std::uint64_t serial = ex.index->value->serial;
    ex.index->value = index_of({"a.rs", "b/a.rs"});
    ex.index->value->serial = serial;
    EXPECT_EQ(ex.search("/p").hits.size(), 1u);
    // A new build is ranked again.
    ex.index->value = index_of({"a.rs", "b/a.rs"});
    EXPECT_EQ(ex.search("/p").hits.size(), 2u);
}

TEST(Finder, SearchWaitsForTheIndexOfThisProject) {
    Explorer ex;
    ex.query = "x";
    EXPECT_TRUE(ex.search("/p").reading);
    ex.index->value = index_of({"x.rs"});
    EXPECT_TRUE(ex.search("/other").reading);
    auto found = ex.search("/p/./");
    EXPECT_FALSE(found.reading);
    ASSERT_EQ(found.hits.size(), 1u);
    ex.query = "nothing";
    EXPECT_TRUE(ex.search("/p").hits.empty());
}

TEST(Finder, ANameThatIsNotUtf8OpensTheExactFile) {
    FileIndex index = index_of({"dir/caf\xE9.txt", "dir/plain.txt"});
    auto hits = rank(query_words("caf"), index);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].path, "dir/caf\uFFFD.txt");
    EXPECT_EQ(full_path("/p", hits[0]), "/p/dir/caf\xE9.txt");
    EXPECT_EQ(full_path("/p/", rank(query_words("plain"), index)[0]), "/p/dir/plain.txt");
}

TEST(Finder, SelectionMovesWithinTheResults) {
    struct Case {
        std::size_t selected;
        int move;
        std::size_t count;
        std::size_t expected;
    } cases[] = {
        {0, -1, 5, 0},
        {0, 1, 5, 1},
        {4, 1, 5, 4},
        {149, 1, 150, 149},
        // Fewer results than before: the selection falls back to the last.
        {9, 0, 3, 2},
        {9, -1, 3, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(move_selection(c.selected, c.move, c.count), c.expected) << c.selected << " " << c.move;
}

TEST(Finder, FirstEscapeClearsTheQuerySecondLeavesTheField) {
    std::string query = "abc";
    EXPECT_FALSE(escape_query(query));
    EXPECT_EQ(query, "");
    EXPECT_TRUE(escape_query(query));
}

TEST(Finder, NameLineMarksMatchedCharactersAndStopsAt61) {
    auto hit = score_path(query_words("mn"), "src/main.rs");
    ASSERT_TRUE(hit);
    auto runs = name_runs(*hit);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "m");
    EXPECT_TRUE(runs[0].matched);
    EXPECT_EQ(runs[1].text, "ai");
    EXPECT_EQ(runs[2].text, "n");
    EXPECT_EQ(runs[3].text, ".rs");
    EXPECT_FALSE(runs[3].matched);

    // Multi-byte characters count once; the 62nd starts the ellipsis.
    std::string name;
    for (int i = 0; i < 70; ++i) name += "\u00E9";
    Hit long_name{0, "d/" + name, "d/" + name, {}};
    auto cut = name_runs(long_name);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].text, name.substr(0, 61 * 2) + "…");
}

// "istanbul" finds istanbul_İ.txt, and the gold lands on the letters typed, not a byte early.
TEST(Finder, ANameWhoseLowerCaseHasAnotherLengthIsFoundByItsOwnLetters) {
    const FileIndex index = index_of({"istanbul_\xC4\xB0.txt", "x/\xC4\xB0stanbul.md", "ab_\xC4\xB0_cd.txt", "d/x.c"});
    auto marked = [](const Hit& hit) {
        std::string out;
        for (const NameRun& run : name_runs(hit)) out += run.matched ? "[" + run.text + "]" : run.text;
        return out;
    };
    const struct {
        const char* query;
        std::vector<std::string> rows;
    } cases[] = {
        {"istanbul", {"[\xC4\xB0stanbul].md", "[istanbul]_\xC4\xB0.txt"}},
        {"cd", {"ab_\xC4\xB0_[cd].txt"}},
        {"ul_i", {"istanb[ul_\xC4\xB0].txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        std::vector<std::string> rows;
        for (const Hit& hit : rank(query_words(c.query), index)) rows.push_back(marked(hit));
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(Finder, FolderLineShowsTheTopAsSlashAndKeepsTheEndOfLongFolders) {
    EXPECT_EQ(folder_line("main.rs", 300), "/");
    EXPECT_EQ(folder_line("src/main.rs", 300), "src");
    // (90 − 30) / 6 = 10 characters fit.
    EXPECT_EQ(folder_line("abcdefghij/x", 90), "abcdefghij");
    EXPECT_EQ(folder_line("abcdefghijk/x", 90), "…cdefghijk");
    // Never fewer than 6.
    EXPECT_EQ(folder_line("abcdefghijk/x", 0), "…ghijk");
}

}  // namespace
}  // namespace explorer
