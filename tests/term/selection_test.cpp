#include "term/selection.h"

#include <gtest/gtest.h>

namespace term {
namespace {

TEST(OrderedSelection, EndsInReadingOrder) {
    auto r = ordered_selection(GridCell{5, 10}, GridCell{3, 2});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->start, (GridCell{3, 2}));
    EXPECT_EQ(r->end, (GridCell{5, 10}));
    EXPECT_TRUE(r->contains(3, 2));
    EXPECT_TRUE(r->contains(4, 0));
    EXPECT_TRUE(r->contains(5, 10));
    EXPECT_FALSE(r->contains(3, 1));
    EXPECT_FALSE(r->contains(5, 11));
    EXPECT_FALSE(ordered_selection(GridCell{1, 1}, GridCell{1, 1}));  // a drag back to its start
    EXPECT_FALSE(ordered_selection(GridCell{1, 1}, std::nullopt));
}

TEST(SelectionText, Table) {
    Screen s(8, 10);
    // Row 0 wraps onto row 1; row 2 has trailing blanks; row 3 is empty; row 4 starts with blanks;
    // row 6 has combining marks.
    s.feed("0123456789abc\r\nend   \r\n\r\n   indented\r\ne\xcc\x81x\xcc\x88 \xcc\x83\r\n");
    struct Case {
        const char* what;
        GridCell a, b;
        std::string text;
    } cases[] = {
        {"a wrapped row joins the next without a line feed", {0, 5}, {1, 2}, "56789abc"},
        {"a drag upwards gives the same text", {1, 2}, {0, 5}, "56789abc"},
        {"trailing blanks go, rows end in LF", {1, 0}, {2, 9}, "abc\nend"},
        {"ending on an empty row leaves no empty line", {2, 0}, {3, 5}, "end"},
        {"empty rows inside stay", {2, 0}, {4, 5}, "end\n\n   ind"},
        {"leading blanks stay", {4, 0}, {4, 9}, "   indente"},
        {"combining marks come with their characters", {6, 1}, {6, 9}, "x\xcc\x88 \xcc\x83"},
    };
    for (const Case& c : cases) {
        auto range = ordered_selection(c.a, c.b);
        ASSERT_TRUE(range) << c.what;
        EXPECT_EQ(selection_text(s, *range), c.text) << c.what;
    }
}

TEST(RowChars, OneCharacterPerColumn) {
    Screen s(2, 8);
    s.feed("a中b\r\ne\xcc\x81");
    EXPECT_EQ(row_chars(s, 0), U"a中 b    ");
    EXPECT_EQ(row_chars(s, 1), U"e       ");  // without its mark
}

TEST(LogicalColumn, RightToLeftRowsMapToTheTextShownThere) {
    Screen s(2, 10);
    s.feed("ab שלום\r\nplain");
    // Visual order (paragraph left to right): "ab " then the Hebrew word reversed.
    EXPECT_EQ(logical_column(s, 0, 3), 6);
    EXPECT_EQ(logical_column(s, 0, 6), 3);
    EXPECT_EQ(logical_column(s, 0, 1), 1);
    EXPECT_EQ(logical_column(s, 1, 3), 3);
}

}  // namespace
}  // namespace term
