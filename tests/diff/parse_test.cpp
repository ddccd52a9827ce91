// The unified-diff reader, on small diff texts as git prints them.
#include "diff/parse.h"

#include <gtest/gtest.h>

#include "diff/describe.h"

namespace diff {
namespace {

using diff_testing::describe_head;
using diff_testing::describe_rows;
using Rows = std::vector<std::string>;

// name becomes the test's name; head and rows are the describe texts expected from parsing text.
struct FileCase {
    const char* name;
    std::string text;
    std::string head;
    Rows rows;
};

class ParseOneFile : public testing::TestWithParam<FileCase> {};

TEST_P(ParseOneFile, GivesTheFileAndItsRows) {
    auto files = parse(GetParam().text);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(describe_head(files[0]), GetParam().head);
    EXPECT_EQ(describe_rows(files[0]), GetParam().rows);
}

// A header for a modification of f.txt, to which each case appends its hunks.
const std::string kHeader = "diff --git a/f.txt b/f.txt\nindex 1111111..2222222 100644\n--- a/f.txt\n+++ b/f.txt\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseOneFile,
    testing::Values(
        FileCase{"hunk_in_the_middle_leaves_gaps_before_and_after",
                 kHeader + "@@ -4,3 +4,4 @@ fn main\n a\n-b\n+B\n+C\n c\n",
                 "M f.txt +2 -1",
                 {"gap d0 @1 x3", " 4,4:a", "-5,5:b", "+6,5:B", "+6,6:C", " 6,7:c", "end d1 @8"}},
        FileCase{"two_hunks_have_the_skipped_lines_between",
                 kHeader + "@@ -1,2 +1,2 @@\n-x\n+y\n z\n@@ -10,2 +10,3 @@\n k\n+new\n l\n",
                 "M f.txt +2 -1",
                 {"-1,1:x", "+2,1:y", " 2,2:z", "gap d0 @3 x7", " 10,10:k", "+11,11:new", " 11,12:l", "end d1 @13"}},
        FileCase{"no_newline_note_gives_no_row",
                 kHeader + "@@ -1 +1 @@\n-old\n\\ No newline at end of file\n+new\n\\ No newline at end of file\n",
                 "M f.txt +1 -1",
                 {"-1,1:old", "+2,1:new", "end d0 @2"}},
        FileCase{"empty_line_in_a_hunk_is_context",
                 kHeader + "@@ -1,3 +1,3 @@\n a\n\n-b\n+c\n",
                 "M f.txt +1 -1",
                 {" 1,1:a", " 2,2:", "-3,3:b", "+4,3:c", "end d0 @4"}},
        FileCase{"crlf_lines_lose_the_carriage_return",
                 kHeader + "@@ -1 +1 @@\r\n-a\r\n+b\r\n",
                 "M f.txt +1 -1",
                 {"-1,1:a", "+2,1:b", "end d0 @2"}},
        FileCase{"added_file_has_no_gap_before_its_hunk",
                 "diff --git a/n.txt b/n.txt\nnew file mode 100644\nindex 0000000..1111111\n--- /dev/null\n+++ "
                 "b/n.txt\n@@ -0,0 +5,2 @@\n+one\n+two\n",
                 "A n.txt +2 -0",
                 {"+1,5:one", "+1,6:two", "end d6 @7"}},
        FileCase{"zero_ranges_count_from_one",
                 "diff --git a/n b/n\nnew file mode 100644\n--- /dev/null\n+++ b/n\n@@ -0,0 +1,3 @@\n+a\n+b\n+c\n",
                 "A n +3 -0",
                 {"+1,1:a", "+1,2:b", "+1,3:c", "end d3 @4"}},
        FileCase{"deleted_file_takes_its_name_from_the_old_side",
                 "diff --git a/gone.txt b/gone.txt\ndeleted file mode 100644\nindex 1111111..0000000\n--- "
                 "a/gone.txt\n+++ /dev/null\n@@ -1,2 +0,0 @@\n-a\n-b\n",
                 "D gone.txt +0 -2",
                 {"-1,1:a", "-2,1:b"}},
        FileCase{"pure_rename_has_no_rows",
                 "diff --git a/old name.txt b/new name.txt\nsimilarity index 100%\nrename from old name.txt\nrename to "
                 "new name.txt\n",
                 "R old name.txt -> new name.txt +0 -0",
                 {}},
        FileCase{"mode_change_only",
                 "diff --git a/run.sh b/run.sh\nold mode 100644\nnew mode 100755\n",
                 "M run.sh +0 -0",
                 {}},
        FileCase{"binary_change",
                 "diff --git a/img.png b/img.png\nindex 1..2 100644\nBinary files a/img.png and b/img.png differ\n",
                 "M img.png +0 -0 binary",
                 {}},
        FileCase{"spaces_and_b_slash_in_an_unquoted_name",
                 "diff --git a/x b/y.bin b/x b/y.bin\nindex 1..2 100644\nBinary files a/x b/y.bin and b/x b/y.bin "
                 "differ\n",
                 "M x b/y.bin +0 -0 binary",
                 {}},
        FileCase{"quoted_names_are_unquoted",
                 "diff --git \"a/q\\\"t\\\\\\n.txt\" \"b/q\\\"t\\\\\\n.txt\"\nindex 1..2 100644\n--- "
                 "\"a/q\\\"t\\\\\\n.txt\"\n+++ \"b/q\\\"t\\\\\\n.txt\"\n@@ -1 +1 @@\n-a\n+b\n",
                 "M q\"t\\\n.txt +1 -1",
                 {"-1,1:a", "+2,1:b", "end d0 @2"}},
        FileCase{"quoted_binary_name_from_the_header_alone",
                 "diff --git \"a/tab\\there\" \"b/tab\\there\"\nBinary files \"a/tab\\there\" and \"b/tab\\there\" "
                 "differ\n",
                 "M tab\there +0 -0 binary",
                 {}},
        FileCase{
            "quoted_rename",
            "diff --git a/plain \"b/new\\001\"\nsimilarity index 100%\nrename from plain\nrename to \"new\\001\"\n",
            "R plain -> new\x01 +0 -0",
            {}},
        FileCase{"plus_side_name_loses_git_trailing_tab",
                 "diff --git a/a b b/a b\n--- a/a b\t\n+++ b/a b\t\n@@ -1 +1 @@\n-1\n+2\n",
                 "M a b +1 -1",
                 {"-1,1:1", "+2,1:2", "end d0 @2"}},
        FileCase{"a_line_not_of_the_hunk_ends_it",
                 kHeader + "@@ -1 +1 @@\n-a\n+b\n~junk\n c\n",
                 "M f.txt +1 -1",
                 {"-1,1:a", "+2,1:b", "end d0 @2"}},
        FileCase{"headers_that_do_not_parse_are_ignored",
                 kHeader + "@@@ -1 +1 @@@\n@@ -x +1 @@\n@@\n@@ -2 +2 @@\n-a\n+b\n",
                 "M f.txt +1 -1",
                 {"gap d0 @1 x1", "-2,2:a", "+3,2:b", "end d0 @3"}},
        FileCase{"tabs_and_long_lines_are_tidied",
                 kHeader + "@@ -1 +1 @@\n-\tx\n+" + std::string(1600, 'y') + "\n",
                 "M f.txt +1 -1",
                 {"-1,1:    x", "+2,1:" + std::string(1500, 'y') + " \u2026", "end d0 @2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A warning and a stray hunk before the first "diff --git" are dropped. Files keep the diff's
// order, z before a, without sorting, and empty input gives no files.
TEST(Parse, KeepsTheDiffOrderAndIgnoresTextBeforeTheFirstFile) {
    auto files = parse(
        "warning: something\n@@ -1 +1 @@\n-x\ndiff --git a/z b/z\nold mode 100644\nnew mode 100755\n"
        "diff --git a/a b/a\nold mode 100644\nnew mode 100755\n");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].path, "z");
    EXPECT_EQ(files[1].path, "a");
    EXPECT_TRUE(parse("").empty());
}

TEST(Parse, AFileOverTheRowLimitKeepsItsCountsButNoRows) {
    auto make = [](std::size_t lines) {
        std::string text = "diff --git a/big b/big\nnew file mode 100644\n--- /dev/null\n+++ b/big\n@@ -0,0 +1," +
                           std::to_string(lines) + " @@\n";
        for (std::size_t i = 0; i < lines; ++i) text += "+l\n";
        return parse(text).at(0);
    };
    // kMaxRows − 1 added lines plus the end row make exactly kMaxRows rows, which is still
    // allowed.
    FileDiff at_limit = make(kMaxRows - 1);  // with its end row: exactly the limit
    EXPECT_FALSE(at_limit.too_large);
    EXPECT_EQ(at_limit.rows.size(), kMaxRows);
    // One more line goes over the limit: the rows are dropped, but the added count is kept in
    // full.
    FileDiff over = make(kMaxRows);
    EXPECT_TRUE(over.too_large);
    EXPECT_TRUE(over.rows.empty());
    EXPECT_EQ(over.added, kMaxRows);
    FileDiff far_over = make(kMaxRows + 500);
    EXPECT_TRUE(far_over.too_large);
    EXPECT_EQ(far_over.added, kMaxRows + 500);
}

// Reads the old start then the new start, each with an optional count. Anything after the new
// range is ignored. Starts must fit in 32 bits, so 4294967296 is refused. A minus must come first,
// and one space exactly must separate the ranges.
TEST(HunkStarts, ReadsTheStartsOfBothRanges) {
    struct Case {
        std::string_view ranges;
        std::optional<std::pair<std::uint32_t, std::uint32_t>> starts;
    };
    const Case cases[] = {
        {"-1,3 +1,4", std::pair{1u, 1u}},
        {"-0,0 +1,3", std::pair{0u, 1u}},
        {"-1 +1", std::pair{1u, 1u}},
        {"-12,3 +15", std::pair{12u, 15u}},
        {"-4294967295 +1", std::pair{4294967295u, 1u}},
        {"-1,2 +3,4 +5", std::pair{1u, 3u}},
        {"-4294967296 +1", std::nullopt},
        {"+1 -1", std::nullopt},
        {"- +1", std::nullopt},
        {"-1 +", std::nullopt},
        {"-1", std::nullopt},
        {"-1,x +1", std::nullopt},
        {"-a +1", std::nullopt},
        {"", std::nullopt},
        {"-1  +1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(hunk_starts(c.ranges), c.starts) << c.ranges;
}

// Strips one leading side marker only, so "b/b/nested" keeps "b/". A trailing tab is dropped,
// /dev/null gives no name, quoted text is unquoted first, and a name with no marker is kept as it
// is.
TEST(StripSide, GivesTheNameWithoutItsSide) {
    struct Case {
        std::string_view text;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"b/src/x.cpp", "src/x.cpp"},         {"a/x", "x"},
        {"/dev/null", std::nullopt},          {"/dev/null\t", std::nullopt},
        {"b/with space\t", "with space"},     {"plain", "plain"},
        {"b/b/nested", "b/nested"},           {"\"b/\\303\\251t\\303\\251\"", "\xc3\xa9t\xc3\xa9"},
        {"b/-leading-dash", "-leading-dash"},
    };
    for (const auto& c : cases) EXPECT_EQ(strip_side(c.text), c.name) << c.text;
}

// The text must open and close with a quote and have no bare quote inside. Known escapes and
// three-digit octal are undone. Two-digit octal, values above \377, unknown escapes and a
// backslash eating the closing quote are refused.
TEST(Unquote, UndoesGitsQuotingOrRefuses) {
    struct Case {
        std::string_view text;
        std::optional<std::string> plain;
    };
    const Case cases[] = {
        {"\"a\\tb\\n\\\"\\\\\"", std::string("a\tb\n\"\\")},
        {"\"\\a\\b\\v\\f\\r\"", std::string("\a\b\v\f\r")},
        {"\"\\000\\377\"", std::string("\0\377", 2)},
        {"\"\"", std::string()},
        {"plain", std::nullopt},
        {"\"open", std::nullopt},
        {"\"a\"b\"", std::nullopt},
        {"\"bad\\q\"", std::nullopt},
        {"\"cut\\\"", std::nullopt},
        {"\"\\47\"", std::nullopt},
        {"\"\\400\"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(unquote(c.text), c.plain) << c.text;
}

}  // namespace
}  // namespace diff
