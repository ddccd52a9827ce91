// Preparing lines for display and opening folded stretches against the file on disk.
#include "diff/rows.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "diff/describe.h"
#include "support/temp_home.h"

namespace diff {
namespace {

using diff_testing::describe_rows;
using Rows = std::vector<std::string>;

// Tabs become four spaces and carriage returns vanish before the 1,500-character limit is applied:
// 1,500 letters plus a carriage return stay whole, 1,501 lose one and gain the mark, and a tab
// after 1,499 letters runs three spaces past the limit, leaving one space and the mark.
TEST(Tidy, PreparesOneLineForDisplay) {
    // The mark added to a cut line is a space followed by an ellipsis.
    const std::string ellipsis = " \u2026";
    struct Case {
        std::string line;
        std::string shown;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"\tx\r", "    x"},
        {"a\r\rb", "ab"},
        {"", ""},
        {std::string(1500, 'a'), std::string(1500, 'a')},
        {std::string(1500, 'a') + "\r", std::string(1500, 'a')},
        {std::string(1501, 'a'), std::string(1500, 'a') + ellipsis},
        {std::string(1499, 'a') + "\t", std::string(1499, 'a') + " " + ellipsis},
        {std::string(1496, 'a') + "\t", std::string(1496, 'a') + "    "},
        // Characters, not bytes: 1,500 two-byte letters are kept whole.
        {[] {
             // Each letter is two bytes, so this is 3,000 bytes but 1,500 characters, exactly at
             // the limit.
             std::string s;
             for (int i = 0; i < 1500; ++i) s += "\xd7\x90";
             return s;
         }(),
         [] {
             std::string s;
             for (int i = 0; i < 1500; ++i) s += "\xd7\x90";
             return s;
         }()},
        // Controls that would move, clear or cut drawn text are shown as their pictures.
        {"a\x1b[2Jb", "a\u241b[2Jb"},
        {std::string("nul\0end", 7), "nul\u2400end"},
        {"bell\a del\x7f", "bell\u2407 del\u2421"},
        {"line\nfeed", "line\u240afeed"},
        {"c1 \xc2\x9b", "c1 \ufffd"},
        {"bad \xff utf8", "bad \ufffd utf8"},
        {"caf\xc3\xa9 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", "caf\xc3\xa9 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"},
    };
    // Only the first 40 bytes of a failing input are logged.
    for (const auto& c : cases) EXPECT_EQ(tidy(c.line), c.shown) << c.line.substr(0, 40);
}

// A final newline adds no empty line, though a lone newline still gives one; a carriage return is
// dropped only where it stands before a newline.
TEST(SplitLines, SplitsLikeTheDiffDoes) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(split_lines(""), V{});
    EXPECT_EQ(split_lines("a"), V{"a"});
    EXPECT_EQ(split_lines("a\n"), V{"a"});
    EXPECT_EQ(split_lines("a\r\nb\n\nc"), (V{"a", "b", "", "c"}));
    EXPECT_EQ(split_lines("\n"), V{""});
    EXPECT_EQ(split_lines("a\r"), V{"a\r"});
}

// Line i reads li, so each expected text names its own line in the file.
std::string numbered_lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "l" + std::to_string(i) + "\n";
    return s;
}

// One case: the file's line count, the rows before, the index of the row to open, and the rows
// afterwards as describe_rows prints them.
struct ExpandCase {
    const char* name;
    int file_lines;
    std::vector<Row> rows;
    std::size_t index;
    Rows after;
};

class ExpandGap : public testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandGap, ReplacesTheRowWithTheFilesLines) {
    testing_support::TempHome home;
    auto path = testing_support::write_file(home.root() / "f.txt", numbered_lines(GetParam().file_lines));
    FileDiff file;
    file.rows = GetParam().rows;
    expand_gap(file, GetParam().index, path);
    EXPECT_EQ(describe_rows(file), GetParam().after);
}

// Placed around gaps to show that the other rows keep their places.
const Line kEdit{"x", 3, 3, LineKind::Added};

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandGap,
    testing::Values(
        ExpandCase{"gap_in_the_middle",
                   20,
                   {kEdit, Gap{2, 10, 5}, kEdit},
                   1,
                   {"+3,3:x", " 8,10:l10", " 9,11:l11", " 10,12:l12", " 11,13:l13", " 12,14:l14", "+3,3:x"}},
        ExpandCase{"old_numbers_below_one_show_one", 5, {Gap{3, 1, 3}}, 0, {" 1,1:l1", " 1,2:l2", " 1,3:l3"}},
        ExpandCase{"negative_delta", 3, {Gap{-2, 2, 2}}, 0, {" 4,2:l2", " 5,3:l3"}},
        ExpandCase{"file_got_shorter", 11, {Gap{0, 10, 5}, kEdit}, 0, {" 10,10:l10", " 11,11:l11", "+3,3:x"}},
        ExpandCase{"gap_wholly_past_the_end_disappears", 8, {kEdit, Gap{0, 10, 5}}, 1, {"+3,3:x"}},
        ExpandCase{"end_row_opens_to_the_last_line",
                   20,
                   {kEdit, End{1, 18}},
                   1,
                   {"+3,3:x", " 17,18:l18", " 18,19:l19", " 19,20:l20"}},
        ExpandCase{"end_row_past_the_end_disappears", 3, {End{0, 9}}, 0, {}},
        ExpandCase{"line_row_changes_nothing", 20, {kEdit, Gap{0, 1, 2}}, 0, {"+3,3:x", "gap d0 @1 x2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file, a pipe with no writer, a folder and a link to an endless device each leave the
// gap row as it was.
TEST(ExpandGapFile, UnreadableOrOddFilesChangeNothing) {
    testing_support::TempHome home;
    auto fifo = home.root() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto folder = home.root() / "folder";
    std::filesystem::create_directories(folder);
    auto to_device = home.root() / "zero";
    std::filesystem::create_symlink("/dev/zero", to_device);
    for (const auto& path : {home.root() / "missing", fifo, folder, to_device}) {
        FileDiff file;
        file.rows = {Gap{0, 1, 3}};
        expand_gap(file, 0, path);  // must return, not wait for a writer or read forever
        EXPECT_EQ(describe_rows(file), Rows{"gap d0 @1 x3"}) << path;
    }
}

// Lines read from disk are tidied: the tab becomes four spaces, CRLF splits cleanly, and the 0xff
// byte becomes the replacement character.
TEST(ExpandGapFile, TidiesAndRepairsTheLines) {
    testing_support::TempHome home;
    auto path = testing_support::write_file(home.root() / "f", "a\tb\r\n\xff\n");
    FileDiff file;
    // End{0, 1} opens the whole file, with equal numbers on both sides.
    file.rows = {End{0, 1}};
    expand_gap(file, 0, path);
    EXPECT_EQ(describe_rows(file), (Rows{" 1,1:a    b", " 2,2:\ufffd"}));
}

}  // namespace
}  // namespace diff
