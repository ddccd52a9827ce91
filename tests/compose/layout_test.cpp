/*
 * Tests compose::lay_out with every character 10 wide: where rows break, which rows show and how
 * the view scrolls, where glyphs and the caret sit in visual order, and which index a click maps
 * to. Expected values are counted in characters of 10, so each case can be traced by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "compose/layout.h"
#include "utf8_text/utf8_text.h"

using compose::Layout;

namespace {

// Every character 10 wide, so a small box of width 106 wraps at 60 (six characters).
float ten(char32_t) { return 10.0f; }
// Rows come out 18 apart from this 16, so heights below are multiples of 18 plus insets.
constexpr float kRowHeight = 16;  // line height 18

// first_row is the first row shown in the previous frame; lay_out scrolls from it to keep the
// cursor's row in view.
Layout lay(std::string_view text, std::size_t cursor = 0, float width = 106, bool large = false,
           std::size_t first_row = 0) {
    return compose::lay_out(utf8_text::decode(text), cursor, first_row, large, width, kRowHeight, ten);
}

using Extents = std::vector<std::pair<std::size_t, std::size_t>>;

Extents extents(const Layout& l) {
    Extents out;
    for (const auto& row : l.rows) out.emplace_back(row.start, row.end);
    return out;
}

// Glyphs of a row as (text index, x).
std::vector<std::pair<std::size_t, float>> placed(const compose::Line& row) {
    std::vector<std::pair<std::size_t, float>> out;
    for (const auto& g : row.glyphs) out.emplace_back(g.index, g.x);
    return out;
}

}  // namespace

TEST(ComposeLayout, WrapsAtSpacesOrBeforeTheCharacterThatOverflows) {
    struct Case {
        const char* name;
        const char* text;
        float width;
        bool large;
        Extents rows;
    } cases[] = {
        {"empty text is one empty row", "", 106, false, {{0, 0}}},
        {"empty lines are empty rows", "ab\n\ncd\n", 106, false, {{0, 2}, {3, 3}, {4, 6}, {7, 7}}},
        {"a row may fill the wrap width exactly", "abcdef", 106, false, {{0, 6}}},
        {"without a space: before the first character that does not fit", "abcdefghij", 106, false, {{0, 6}, {6, 10}}},
        {"after the row's last space", "ab cd efgh", 106, false, {{0, 6}, {6, 10}}},
        {"a space as the row's first character is no break", " abcdefgh", 106, false, {{0, 6}, {6, 9}}},
        {"an overflowing space starts the next row", "abcdef gh", 106, false, {{0, 6}, {6, 9}}},
        {"the wrap width is at least 40", "abcdefghi", 0, false, {{0, 4}, {4, 8}, {8, 9}}},
        {"the large layout keeps wider insets and send room", "abcdefghijk", 176, false, {{0, 11}}},
        {"...which leave 60 of 176", "abcdefghijk", 176, true, {{0, 6}, {6, 11}}},
        {"right-to-left lines wrap the same way", "אבג דהו זח", 106, false, {{0, 4}, {4, 10}}},
    };
    // In numbers: width 106 leaves a wrap width of 60, six characters; width 0 is raised to 40,
    // four; width 176 holds 11 characters small but only 60 large. A break goes after the row's
    // last space unless that space is the row's first character.
    for (const auto& c : cases) EXPECT_EQ(extents(lay(c.text, 0, c.width, c.large)), c.rows) << c.name;
}

TEST(ComposeLayout, VisibleRowsHeightAndScrolling) {
    std::string twelve = "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\na\nb";  // row k starts at 2k
    struct Case {
        const char* name;
        std::string text;
        std::size_t cursor;
        bool large;
        std::size_t first_row;  // shown last frame
        std::size_t visible, first, cursor_row;
    } cases[] = {
        {"an empty small box is one line high", "", 0, false, 0, 1, 0, 0},
        {"an empty large box is two lines high", "", 0, true, 0, 2, 0, 0},
        {"three lines show three rows", "a\nb\nc", 0, false, 0, 3, 0, 0},
        {"twelve lines show eight", twelve, 0, false, 0, 8, 0, 0},
        {"the cursor on the last row makes it the bottom row", twelve, 23, false, 0, 8, 4, 11},
        {"moving up inside the view keeps it", twelve, 10, false, 4, 8, 4, 5},
        {"moving above the view scrolls to the cursor's row", twelve, 4, false, 4, 8, 2, 2},
        {"the view never passes the last row", "0\n1\n2\n3\n4\n5\n6\n7\n8", 16, false, 9, 8, 1, 8},
        {"at a wrap the cursor belongs to the earlier row", "abcdefghij", 6, false, 0, 2, 0, 0},
    };
    // Twelve one-character lines put row k at index 2k. Cursor 23 is on row 11, so eight rows
    // start at 11 − 7 = 4; cursor 4 is row 2, above a view at 4, so the view moves up to 2; with
    // nine rows a stale first_row of 9 drops to 9 − 8 = 1.
    for (const auto& c : cases) {
        Layout l = lay(c.text, c.cursor, 106, c.large, c.first_row);
        EXPECT_EQ(l.visible, c.visible) << c.name;
        EXPECT_EQ(l.first_visible, c.first) << c.name;
        EXPECT_EQ(l.cursor_row, c.cursor_row) << c.name;
        float insets = c.large ? 28 : 14;
        // Insets of 14 small or 28 large plus 18 per visible row: twelve lines in a small box give
        // 14 + 8 × 18 = 158.
        EXPECT_FLOAT_EQ(l.height, insets + 18 * float(c.visible)) << c.name;
        // Every row, shown or not, keeps y = 18 × its row number, measured from the text's top,
        // not the view's.
        EXPECT_FLOAT_EQ(l.rows.back().y, 18 * float(l.rows.size() - 1)) << c.name;
    }
}

TEST(ComposeLayout, OnlyShownRowsArePlaced) {
    Layout l = lay("0\n1\n2\n3\n4\n5\n6\n7\n8\n9", 19);
    // Cursor 19 is the end of row 9, so the view is rows 2 to 9; rows 0 and 1 stay in rows but get
    // no glyphs.
    for (std::size_t k = 0; k < l.rows.size(); ++k) EXPECT_EQ(l.rows[k].glyphs.size(), k >= 2 ? 1u : 0u) << "row " << k;
}

TEST(ComposeLayout, RowsInVisualOrderRightToLeftLinesEndAtTheWrapWidth) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::pair<std::size_t, float>> glyphs;
        std::vector<bool> rtl;
    } cases[] = {
        {"left to right", "ab", {{0, 0}, {1, 10}}, {false, false}},
        {"Hebrew from the right edge", "אבג", {{2, 30}, {1, 40}, {0, 50}}, {true, true, true}},
        {"English inside a Hebrew line keeps its order on the left",
         "אב cd",
         {{3, 10}, {4, 20}, {2, 30}, {1, 40}, {0, 50}},
         {false, false, true, true, true}},
        {"Hebrew inside an English line",
         "ab אב",
         {{0, 0}, {1, 10}, {2, 20}, {4, 30}, {3, 40}},
         {false, false, false, true, true}},
        {"a row wider than the wrap width starts at 0",
         "אבגדהוזח",
         {{5, 0}, {4, 10}, {3, 20}, {2, 30}, {1, 40}, {0, 50}},
         {true, true, true, true, true, true}},
    };
    // A right-to-left row starts at the wrap width minus its width: "אבג" is 30 wide, so its
    // glyphs run from 30 to 60 with index 0 rightmost. In both mixed cases the space between runs
    // takes the line's direction.
    for (const auto& c : cases) {
        Layout l = lay(c.text);
        const auto& row = l.rows[0];
        EXPECT_EQ(placed(row), c.glyphs) << c.name;
        std::vector<bool> rtl;
        for (const auto& g : row.glyphs) rtl.push_back(g.rtl);
        EXPECT_EQ(rtl, c.rtl) << c.name;
    }
}

TEST(ComposeLayout, CaretX) {
    struct Case {
        const char* text;
        std::size_t cursor;
        float x;
    } cases[] = {
        {"", 0, 0},
        {"abc", 0, 0},
        {"abc", 1, 10},
        {"abc", 3, 30},
        {"אבג", 0, 60},
        {"אבג", 1, 50},
        {"אבג", 3, 30},
        {"ab\n", 3, 0},
        {"abcdefghij", 6, 60},  // end of the first row
        {"abcdefghij", 7, 10},
        {"ab אב", 3, 50},  // before the Hebrew word's first letter: its right edge
    };
    // On a right-to-left row index 0 is the right edge, 60, and the end is the left edge, 30. At
    // the wrap cursor 6 stays at the first row's end, x 60, while 7 is one glyph into the second
    // row, x 10.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(lay(c.text, c.cursor).caret_x(), c.x) << c.text << " @" << c.cursor;
}

TEST(ComposeLayout, ClickPicksTheNearestGlyphEdge) {
    std::string twelve = "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\na\nb";
    struct Case {
        const char* name;
        std::string text;
        std::size_t cursor;  // decides the scroll
        float x, y;
        std::size_t index;
    } cases[] = {
        {"left half of a glyph", "abc", 0, 4, 5, 0},
        {"right half of a glyph", "abc", 0, 6, 5, 1},
        {"right of the row: its end", "abc", 0, 500, 5, 3},
        {"above the text: the first shown row", "ab\ncd", 0, 11, -30, 1},
        {"second row", "ab\ncd", 0, 11, 20, 4},
        {"below the text: the last row", "ab\ncd", 0, 0, 500, 3},
        {"an empty row gives its start", "ab\n\ncd", 0, 40, 20, 3},
        {"Hebrew: near the right edge is the line's start", "אבג", 0, 58, 5, 0},
        {"Hebrew: the left edge of the first letter is after it", "אבג", 0, 52, 5, 1},
        {"Hebrew: left of the row is the line's end", "אבג", 0, 0, 5, 3},
        {"a wrapped row's end", "abcdefghij", 0, 500, 5, 6},
        {"rows count from the first shown one", twelve, 23, 0, 0, 8},
        {"clicks below the shown rows stay on the last shown one", twelve, 0, 0, 8 * 18 + 3, 14},
    };
    // Glyphs split at their middle: x 4 gives 0, x 6 gives 1. In "אבג" letter 0 spans 50–60, so x
    // 58 is before it and x 52 after it. y counts from the first shown row: with cursor 23 the
    // view starts at row 4, so y 0 gives 8; y 147 in an unscrolled view stays on row 7, giving 14.
    for (const auto& c : cases) EXPECT_EQ(lay(c.text, c.cursor).index_at(c.x, c.y), c.index) << c.name;
}
