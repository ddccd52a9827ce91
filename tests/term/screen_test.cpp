// The screen model driven by libvterm's state layer: cells, colours, modes,
// title, scrollback, wrap flags and query answers.
#include "term/screen.h"

#include <gtest/gtest.h>

#include "term/grid_limits.h"
#include "utf8_text/utf8_text.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace term {
namespace {

// A row's text from column 0 up to the full width.
std::string row_text(const Screen& s, uint16_t r) { return s.text({r, 0}, {r, s.cols()}); }

TEST(Screen, PlacesTextAndKeepsColoursApart) {
    Screen s(5, 20);
    // Each colour SGR replaces only the foreground, and SGR 0 resets it to the default. SGR 44 and
    // then SGR 1 stack on the last cells, so b has the blue background and B is bold.
    s.feed("\x1b[31mR\x1b[38;5;200mI\x1b[38;2;1;2;3mG\x1b[0mD\x1b[44mb\x1b[1mB");
    EXPECT_EQ(s.cell(0, 0).fg, Color::indexed(1));
    EXPECT_EQ(s.cell(0, 1).fg, Color::indexed(200));
    EXPECT_EQ(s.cell(0, 2).fg, Color::rgb(1, 2, 3));
    EXPECT_TRUE(s.cell(0, 3).fg.is_default());
    EXPECT_EQ(s.cell(0, 4).bg, Color::indexed(4));
    EXPECT_TRUE(s.cell(0, 5).has(kBold));
    EXPECT_EQ(row_text(s, 0), "RIGDbB");
    // Six characters of one cell each leave the cursor in column 6.
    EXPECT_EQ(s.cursor().col, 6);
}

TEST(Screen, KeepsAttributes) {
    Screen s(3, 20);
    s.feed("\x1b[3mi\x1b[4mu\x1b[7mv\x1b[9ms\x1b[0mn");
    EXPECT_TRUE(s.cell(0, 0).has(kItalic));
    EXPECT_TRUE(s.cell(0, 1).has(kUnderline));
    EXPECT_TRUE(s.cell(0, 2).has(kInverse));
    EXPECT_TRUE(s.cell(0, 3).has(kStrike));
    // SGR 0 clears every attribute bit, so attrs() is 0.
    EXPECT_EQ(s.cell(0, 4).attrs(), 0);
}

// Dim and bold exclude each other, and whichever comes later in one SGR wins: 1;2 is dim and 2;1
// is bold. A 2 inside a colour parameter (38;5;2, 48;5;22, or the colon form) is not dim. SGR 22,
// SGR 0, an empty SGR and the soft reset all end dim.
TEST(Screen, DimFollowsSgr2And22AndExcludesBold) {
    struct Case {
        const char* bytes;
        bool dim, bold;
    } cases[] = {
        {"\x1b[2mx", true, false},
        {"\x1b[2m\x1b[22mx", false, false},
        {"\x1b[2m\x1b[0mx", false, false},
        {"\x1b[2m\x1b[mx", false, false},
        {"\x1b[1;2mx", true, false},
        {"\x1b[2;1mx", false, true},
        {"\x1b[38;5;2mx", false, false},         // colour 2, not dim
        {"\x1b[2m\x1b[48;5;22mx", true, false},  // colour 22 does not end dim
        {"\x1b[38:2::1:2:2mx", false, false},
        {"\x1b[2m\x1b[!px", false, false},  // soft reset
    };
    for (const auto& c : cases) {
        Screen s(2, 10);
        s.feed(c.bytes);
        // c.bytes + 1 skips the leading ESC in the failure message.
        EXPECT_EQ(s.cell(0, 0).has(kDim), c.dim) << c.bytes + 1;
        EXPECT_EQ(s.cell(0, 0).has(kBold), c.bold) << c.bytes + 1;
    }
}

TEST(Screen, DimChangesOnlyTheTextAfterItInOneBlock) {
    struct Case {
        const char* bytes;
        std::vector<uint16_t> attrs;  // of the cells from column 0
    } cases[] = {
        {"\x1b[31mr\x1b[1mb\x1b[2md\x1b[33my\x1b[22mn", {0, kBold, kDim, kDim, 0}},
        // The pen comes back with the saved cursor (no SGR), then dim starts.
        {"n\x1b[1m\x1b" "7\x1b[0m\x1b" "8b\x1b[2md", {0, kBold, kDim}},
    };
    // In the first row, the colour change to 33 leaves dim on and SGR 22 clears it; dim replaces
    // the earlier bold rather than adding to it.
    for (const auto& c : cases) {
        Screen s(2, 20);
        s.feed(c.bytes);
        for (uint16_t col = 0; col < c.attrs.size(); ++col)
            EXPECT_EQ(s.cell(0, col).attrs(), c.attrs[col]) << c.bytes + 1 << " column " << col;
    }
}

TEST(Screen, WideCharactersTakeTwoCells) {
    Screen s(2, 10);
    s.feed("a中b");
    EXPECT_TRUE(s.cell(0, 1).has(kWide));
    EXPECT_EQ(s.cell(0, 1).ch(), U'中');
    EXPECT_TRUE(s.cell(0, 2).has(kWideRight));
    EXPECT_EQ(s.cell(0, 3).ch(), U'b');
    EXPECT_EQ(row_text(s, 0), "a中b");
    // CSI 1;3H is 1-based, so it puts x in column 2, the wide character's right half, and the left
    // half becomes a blank.
    s.feed("\x1b[1;3Hx");  // overwriting the right half leaves no half character
    EXPECT_FALSE(s.cell(0, 1).has(kWide));
    EXPECT_EQ(row_text(s, 0), "a xb");
}

TEST(Screen, CombiningMarksStayWithTheirCharacter) {
    std::string seven;
    // Seven U+0300 marks, two bytes each.
    for (int i = 0; i < 7; ++i) seven += "\xcc\x80";
    struct Case {
        const char* name;
        std::vector<std::string> blocks;
        std::string text;  // row 0
        // Cursor columns count cells: e´|ä|ñ takes five, and 中 with a mark plus x takes three. A
        // cell keeps its base and five marks, so the seven marks are cut to the first five (10
        // bytes).
        uint16_t cursor_col;
    } cases[] = {
        {"one mark each", {"e\xcc\x81|a\xcc\x88|n\xcc\x83"}, "e\xcc\x81|a\xcc\x88|n\xcc\x83", 5},
        {"mark in the next block", {"e", "\xcc\x81" "x"}, "e\xcc\x81x", 2},
        {"two marks, Vietnamese", {"e\xcc\xa3\xcc\x82t"}, "e\xcc\xa3\xcc\x82t", 2},
        {"on a wide character", {"\xe4\xb8\xad\xcc\x81x"}, "\xe4\xb8\xad\xcc\x81x", 3},
        // Six code points a cell, as libvterm's own screen keeps: the sixth mark on is dropped.
        {"seven marks", {"a" + seven + "b"}, "a" + seven.substr(0, 5 * 2) + "b", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s(3, 10);
        for (const std::string& b : c.blocks) s.feed(b);
        EXPECT_EQ(row_text(s, 0), c.text);
        EXPECT_EQ(s.cursor().col, c.cursor_col);
    }
    Screen s(3, 10);
    s.feed("e\xcc\x81");
    EXPECT_EQ(s.base(s.cell(0, 0)), U'e');
    EXPECT_EQ(s.marks(s.cell(0, 0)), U"\u0301");
    // Column 1 was never written, so it reads as a null base with no marks.
    EXPECT_EQ(s.base(s.cell(0, 1)), U'\0');
    EXPECT_EQ(s.marks(s.cell(0, 1)), U"");
}

TEST(Screen, CombiningMarksOutliveAFullTableOfClusters) {
    // More distinct clusters than the table holds, of which a screenful is shown at any time.
    Screen s(2, 20, 0);
    std::string last;
    for (uint32_t i = 0; i < Clusters::kCapacity + 1000; ++i) {
        std::string cluster = "a";
        // The three marks are the digits of i in base 112, each added to U+0300. Each cluster
        // therefore differs from every other while i stays below 112³.
        utf8_text::append(cluster, char32_t(0x300 + i % 112));
        utf8_text::append(cluster, char32_t(0x300 + i / 112 % 112));
        utf8_text::append(cluster, char32_t(0x300 + i / 112 / 112));
        // A CR LF before every twentieth cluster fills each 20-column row with exactly 20
        // clusters.
        s.feed(i % 20 == 0 ? "\r\n" + cluster : cluster);
        last = cluster;
    }
    // Only the newest cluster is checked, and more than kCapacity distinct clusters were stored
    // before it.
    const Cell shown = s.cell(1, s.cursor().col - 1);
    EXPECT_EQ(s.base(shown), U'a');
    EXPECT_EQ("a" + utf8_text::encode(s.marks(shown)), last);
}

// What a line held on the screen it holds in the scrollback, in its compact form: every cell's
// character, marks, colours and attributes (blanks at its end in default colours are dropped).
TEST(Screen, ScrollbackKeepsLinesAsTheyWereShown) {
    const std::vector<std::string> lines = {
        "plain text, default colours",
        "\x1b[31mred\x1b[38;5;200m indexed \x1b[38;2;1;2;3mrgb\x1b[48;5;236m on grey\x1b[0m back",
        "\x1b[1mbold\x1b[0m \x1b[2mdim\x1b[0m \x1b[3mitalic \x1b[4munder \x1b[7mreverse \x1b[9mstrike \x1b[5mblink\x1b[0m",
        "wide \xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80 and \x1b[32m\xe4\xb8\xad\x1b[0m coloured",
        "gaps\x1b[10Cafter\x1b[280Cend",
        "marks e\xcc\x81 a\xcc\x88\xcc\x81 \xe4\xb8\xad\xcc\x81 \x1b[33mn\xcc\x83\x1b[0m",
        "half of a wide one \xe4\xb8\xad\xe6\x96\x87\x1b[2D\x1b[P",
        "blanks in colour at the end\x1b[44m      \x1b[0m",
        "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d hebrew, \xe2\x94\x80\xe2\x94\x80 box \xef\xbf\xbd",
        "\x1b[2C\xcc\x81 a mark alone",
        "",
    };
    // 320 columns keep the line with gaps whole: 4 + 10 + 5 + 280 + 3 needs 302 columns.
    const uint16_t cols = 320;
    Screen s(4, cols, 100);
    std::vector<std::vector<Cell>> shown;
    std::vector<std::string> texts;
    for (const std::string& line : lines) {
        s.feed(line);
        std::vector<Cell> cells;
        // The row under the cursor is the one just written; it is read cell by cell before the CR
        // LF moves on.
        for (uint16_t c = 0; c < cols; ++c) cells.push_back(s.cell(s.cursor().row, c));
        while (!cells.empty() && cells.back().is_plain_blank()) cells.pop_back();
        shown.push_back(cells);
        texts.push_back(row_text(s, s.cursor().row));
        s.feed("\r\n");
    }
    // With four rows, the first three of the fourteen line feeds move the cursor down and the
    // other eleven scroll. That puts every test line into the scrollback.
    s.feed("\r\n\r\n\r\n");
    ASSERT_EQ(s.scrollback_lines(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.scrollback_line(i).cells, shown[i]);
        EXPECT_FALSE(s.scrollback_line(i).wrapped);
        // Scrollback line i sits at the top of the view when the offset is lines.size() - i; the
        // oldest line, i = 0, shows at offset 11.
        s.set_view_offset(lines.size() - i);
        EXPECT_EQ(row_text(s, 0), texts[i]);
    }
}

TEST(Screen, TracksModesTheStateLayerKeepsToItself) {
    struct Case {
        const char* bytes;
        Modes want;
    };
    // Builds a default Modes and applies one change, so each row states only what differs from the
    // defaults.
    auto m = [](auto f) {
        Modes x;
        f(x);
        return x;
    };
    // Turning 1003 off after 1002 falls back to button-motion tracking rather than none. ESC c, a
    // full reset, clears every mode set before it.
    Case cases[] = {
        {"\x1b[?1h", m([](Modes& x) { x.app_cursor = true; })},
        {"\x1b[?1h\x1b[?1l", Modes{}},
        {"\x1b[?2004h", m([](Modes& x) { x.bracketed_paste = true; })},
        {"\x1b[?9h", m([](Modes& x) { x.mouse = MouseProtocol::Press; })},
        {"\x1b[?1000h", m([](Modes& x) { x.mouse = MouseProtocol::PressRelease; })},
        {"\x1b[?1000;1006h", m([](Modes& x) {
             x.mouse = MouseProtocol::PressRelease;
             x.mouse_encoding = MouseEncoding::Sgr;
         })},
        {"\x1b[?1002h\x1b[?1003h", m([](Modes& x) { x.mouse = MouseProtocol::AnyMotion; })},
        {"\x1b[?1002h\x1b[?1003l", m([](Modes& x) { x.mouse = MouseProtocol::ButtonMotion; })},
        {"\x1b[?1003h\x1b[?1003l", Modes{}},
        {"\x1b[?1005h", m([](Modes& x) { x.mouse_encoding = MouseEncoding::Utf8; })},
        {"\x1b[?1015h", m([](Modes& x) { x.mouse_encoding = MouseEncoding::Urxvt; })},
        {"\x1b[?1049h", m([](Modes& x) { x.alt_screen = true; })},
        {"\x1b[?1049h\x1b[?1049l", Modes{}},
        {"\x1b[?25l", m([](Modes& x) { x.cursor_visible = false; })},
        {"\x1b[?1h\x1b[?2004h\x1b[?1000h\x1b"
         "c",
         Modes{}},
    };
    for (const auto& c : cases) {
        Screen s(3, 10);
        s.feed(c.bytes);
        Modes got = s.modes();
        // Fields are compared one by one, so a failure names the mode that differs.
        EXPECT_EQ(got.app_cursor, c.want.app_cursor) << c.bytes + 1;
        EXPECT_EQ(got.bracketed_paste, c.want.bracketed_paste) << c.bytes + 1;
        EXPECT_EQ(got.mouse, c.want.mouse) << c.bytes + 1;
        EXPECT_EQ(got.mouse_encoding, c.want.mouse_encoding) << c.bytes + 1;
        EXPECT_EQ(got.alt_screen, c.want.alt_screen) << c.bytes + 1;
        EXPECT_EQ(got.cursor_visible, c.want.cursor_visible) << c.bytes + 1;
    }
}

TEST(Screen, AlternateScreenIsASecondGrid) {
    Screen s(3, 10);
    s.feed("main");
    // Mode 1049 switches to the alternate grid, and leaving it shows the main grid's row
    // unchanged.
    s.feed("\x1b[?1049h\x1b[Halt");
    EXPECT_EQ(row_text(s, 0), "alt");
    s.feed("\x1b[?1049l");
    EXPECT_EQ(row_text(s, 0), "main");
}

TEST(Screen, TitleFromOsc0And2) {
    struct Case {
        const char* bytes;
        // Titles come only from OSC 0 and OSC 2, trimmed of spaces. An all-blank title clears to
        // none, OSC 1 sets none, and a bad byte becomes U+FFFD.
        std::optional<std::string> title;
    } cases[] = {
        {"\x1b]2;hello\x07", "hello"},
        {"\x1b]0;  spaced out \x1b\\", "spaced out"},
        {"\x1b]2;x\x07\x1b]2;   \x07", std::nullopt},
        {"\x1b]1;icon only\x07", std::nullopt},
        {"\x1b]2;bad \xff byte\x07", "bad \xEF\xBF\xBD byte"},
    };
    for (const auto& c : cases) {
        Screen s(2, 10);
        s.feed(c.bytes);
        EXPECT_EQ(s.title(), c.title) << c.bytes + 2;
    }
}

TEST(Screen, ScrolledLinesGoToTheScrollbackWithAViewOffset) {
    Screen s(3, 10, 5);
    for (int i = 1; i <= 9; ++i) s.feed("line" + std::to_string(i) + (i < 9 ? "\r\n" : ""));
    // Nine lines on three rows scroll six lines off, and a capacity of five drops the first,
    // line1.
    EXPECT_EQ(s.scrollback_lines(), 5u);  // 6 pushed, the oldest dropped
    EXPECT_EQ(s.live_text(), "line7\nline8\nline9");
    s.set_view_offset(2);
    EXPECT_EQ(s.view_offset(), 2u);
    // Offset 2 puts scrollback lines line5 and line6 above live line7.
    EXPECT_EQ(row_text(s, 0), "line5");
    EXPECT_EQ(row_text(s, 2), "line7");
    s.set_view_offset(99);
    // Offsets past the stored lines clamp to 5, the number of lines in the scrollback.
    EXPECT_EQ(s.view_offset(), 5u);
    EXPECT_EQ(row_text(s, 0), "line2");
    EXPECT_EQ(s.live_text(), "line7\nline8\nline9");  // the live screen whatever the view
    s.set_view_offset(1);
    EXPECT_EQ(row_text(s, 0), "line6");
    s.feed("\r\nline10");  // output keeps a scrolled-back view on the same lines
    // The new line scrolled line7 into the scrollback, and the offset rose by one so line6 stays
    // at the top.
    EXPECT_EQ(s.view_offset(), 2u);
    EXPECT_EQ(row_text(s, 0), "line6");
    s.feed("\x1b[3J");
    // CSI 3J empties the scrollback and resets the offset.
    EXPECT_EQ(s.scrollback_lines(), 0u);
    EXPECT_EQ(s.view_offset(), 0u);
}

TEST(Screen, ScrollRegionsDoNotFeedTheScrollback) {
    Screen s(4, 10);
    // DECSTBM 2;3 limits scrolling to rows 2 and 3. The two line feeds at row 3 clear those rows
    // without feeding the scrollback.
    s.feed("top\r\na\r\nb\r\nbottom\x1b[2;3r\x1b[3;1H\r\n\r\n");
    EXPECT_EQ(s.scrollback_lines(), 0u);
    EXPECT_EQ(s.live_text(), "top\n\n\nbottom");
    // CSI r resets the region to the full screen, so a line feed on the last row now pushes "top"
    // into the scrollback.
    s.feed("\x1b[r\x1b[4;1H\r\n");
    EXPECT_EQ(s.scrollback_lines(), 1u);
    EXPECT_EQ(s.live_text(), "\n\nbottom\n");
}

TEST(Screen, MarksRowsThatWrapped) {
    Screen s(4, 5);
    // With five columns, "abcdefg" overflows row 0, which is flagged, and live_text joins the row
    // to "fg" without a newline.
    s.feed("abcdefg\r\nhijkl\r\nmn");
    EXPECT_TRUE(s.row(0).wrapped);
    EXPECT_FALSE(s.row(1).wrapped);
    EXPECT_FALSE(s.row(2).wrapped);  // exactly full, then CR LF: no wrap
    EXPECT_EQ(s.live_text(), "abcdefg\nhijkl\nmn");
    s.feed("\x1b[1;1H\x1b[2K");  // erasing a row ends its wrap
    EXPECT_FALSE(s.row(0).wrapped);

    Screen wide(3, 5);
    // The wide character moves to the next row, and row 0 is flagged even though its last column
    // stays blank.
    wide.feed("abcd中");  // no room for a wide character in the last column
    EXPECT_TRUE(wide.row(0).wrapped);
    EXPECT_EQ(wide.live_text(), "abcd中\n");
}

TEST(Screen, WrapFlagsSurviveScrollingIntoTheScrollback) {
    Screen s(2, 4);
    s.feed("abcdefgh\r\nij\r\nkl");
    ASSERT_EQ(s.scrollback_lines(), 2u);
    EXPECT_TRUE(s.scrollback_line(0).wrapped);
    s.set_view_offset(2);
    // Offset 2 shows the two scrolled-off rows, and the wrapped pair reads back as one line.
    EXPECT_EQ(s.text({0, 0}, {1, 4}), "abcdefgh");
}

TEST(Screen, AnswersCursorPositionAndDeviceAttributes) {
    Screen s(5, 20);
    s.feed("\x1b[3;7H\x1b[6n");
    // The reply to CSI 6n is 1-based row;column. take_output drains it, so a second call returns
    // empty.
    EXPECT_EQ(s.take_output(), "\x1b[3;7R");
    EXPECT_EQ(s.take_output(), "");
    s.feed("\x1b[c");
    // Only the prefix of the device-attributes reply is checked.
    EXPECT_TRUE(s.take_output().starts_with("\x1b[?"));
}

TEST(Screen, CsiSAndUSaveAndRestoreTheCursor) {
    struct Case {
        const char* name;
        std::vector<std::string> blocks;
        const char* row0;
        // In the margins row, mode 69 is on, so CSI s sets margins and homes the cursor, and C
        // overwrites a. CSI u with >, ? or < restores nothing, so all four letters stay in order.
        // The split row shows that a sequence cut across feeds still acts.
        CursorPos cursor;
    } cases[] = {
        {"restored to where it was saved", {"A\x1b[sB\x1b[uC"}, "AC", {0, 2}},
        {"saved, moved away, restored", {"\x1b[1;3H\x1b[s\x1b[3;1Hx\x1b[uy"}, "  y", {0, 3}},
        {"split across blocks", {"A\x1b[", "s", "B\x1b", "[u", "C"}, "AC", {0, 2}},
        // With the left/right margins mode on, CSI s sets margins (and homes the cursor).
        {"margins mode", {"ab\x1b[?69h\x1b[sC"}, "Cb", {0, 1}},
        // Only the plain forms: these belong to keyboard protocols.
        {"CSI u with a leader", {"A\x1b[s\x1b[>1uB\x1b[?uC\x1b[<uD"}, "ABCD", {0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s(3, 10);
        for (const std::string& b : c.blocks) s.feed(b);
        EXPECT_EQ(row_text(s, 0), c.row0);
        EXPECT_EQ(s.cursor().row, c.cursor.row);
        EXPECT_EQ(s.cursor().col, c.cursor.col);
        // None of these forms is answered with output.
        EXPECT_EQ(s.take_output(), "");
    }
}

TEST(Screen, ResizeKeepsTheCursorLineAndReturnsStoredLines) {
    Screen s(4, 10);
    s.feed("one\r\ntwo\r\nthree\r\nfour");
    // Shrinking to two rows keeps the cursor line at the bottom and moves "one" and "two" into the
    // scrollback; growing back pulls them out.
    s.resize(2, 10);
    EXPECT_EQ(s.live_text(), "three\nfour");
    EXPECT_EQ(s.scrollback_lines(), 2u);
    s.resize(4, 10);
    EXPECT_EQ(s.live_text(), "one\ntwo\nthree\nfour");
    EXPECT_EQ(s.scrollback_lines(), 0u);
    s.feed("\x1b[6n");
    // The cursor stays after "four", which is row 4, column 5 in the 1-based report.
    EXPECT_EQ(s.take_output(), "\x1b[4;5R");
}

TEST(Screen, ShrinkingDropsBlankRowsBelowTheCursorFirst) {
    Screen s(5, 10);
    s.feed("one\r\ntwo");
    // The two blank rows below the cursor go first, so no line is pushed into the scrollback and
    // one blank row remains below "two".
    s.resize(3, 10);
    EXPECT_EQ(s.scrollback_lines(), 0u);
    EXPECT_EQ(s.live_text(), "one\ntwo\n");
}

// A grid is never asked for more than the largest (65,535 × 65,535 cells would be 51 GB) nor for
// nothing, made or resized; libvterm works on the same grid as ours.
TEST(Screen, SizesStayBetweenOneCellAndTheLargestGrid) {
    struct Case {
        uint16_t rows, cols, want_rows, want_cols;
    } cases[] = {
        {65535, 65535, kMaxRows, kMaxCols},
        {0, 0, 1, 1},
        {kMaxRows, kMaxCols, kMaxRows, kMaxCols},
        {40, 65535, 40, kMaxCols},
        {24, 80, 24, 80},
    };
    // Both construction and resize clamp each dimension into 1 to the largest size: 0 by 0 becomes
    // 1 by 1, and 65535 columns become kMaxCols.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
        Screen made(c.rows, c.cols, 10);
        Screen resized(24, 80, 10);
        resized.resize(c.rows, c.cols);
        for (Screen* s : {&made, &resized}) {
            EXPECT_EQ(s->rows(), c.want_rows);
            EXPECT_EQ(s->cols(), c.want_cols);
            // A cursor move far past the grid clamps to its last cell, and CSI 6n reports that
            // corner, which checks that libvterm holds the same size.
            s->feed("\x1b[65535;65535Hx\x1b[6n");
            EXPECT_EQ(s->take_output(),
                      "\x1b[" + std::to_string(c.want_rows) + ";" + std::to_string(c.want_cols) + "R");
        }
    }
}

// A recorded agent session, fed whole and then split at every byte boundary,
// must give the same screen: sequences and UTF-8 split across reads.
TEST(Screen, SplittingTheStreamAnywhereGivesTheSameScreen) {
    // The recording is read whole, as bytes.
    std::ifstream in(std::string(QUILLMESH_FIXTURES) + "/term/agent_session.bin", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string stream = buf.str();
    ASSERT_GT(stream.size(), 500u);

    // The snapshot folds in the live text, every cell's packed value and colours, the wrap flags,
    // the modes, the title, the scrollback count and the cursor, so any difference shows up.
    auto snapshot = [](const Screen& s) {
        std::string out = s.live_text();
        for (uint16_t r = 0; r < s.rows(); ++r)
            for (uint16_t c = 0; c < s.cols(); ++c) {
                Cell x = s.cell(r, c);
                out += std::to_string(x.packed) + "," + std::to_string(x.fg.index()) +
                       std::to_string(int(x.fg.kind())) + "," + std::to_string(x.bg.index()) + ";";
            }
        for (uint16_t r = 0; r < s.rows(); ++r) out += s.row(r).wrapped ? 'w' : '-';
        Modes m = s.modes();
        out += std::to_string(m.app_cursor) + std::to_string(m.bracketed_paste) + std::to_string(int(m.mouse)) +
               std::to_string(int(m.mouse_encoding)) + std::to_string(m.alt_screen);
        out += s.title().value_or("<none>") + std::to_string(s.scrollback_lines()) + std::to_string(s.cursor().row) +
               ":" + std::to_string(s.cursor().col);
        return out;
    };
    Screen whole(8, 40);
    whole.feed(stream);
    const std::string want = snapshot(whole);
    // Every cut point from 1 to size - 1 is tried with two feeds, which covers splits inside
    // escape sequences and inside UTF-8 characters.
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        Screen split(8, 40);
        split.feed(std::string_view(stream).substr(0, cut));
        split.feed(std::string_view(stream).substr(cut));
        ASSERT_EQ(snapshot(split), want) << "split at byte " << cut;
    }
}

}  // namespace
}  // namespace term
