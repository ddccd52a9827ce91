// Output that libvterm 0.1.4 cannot take as it comes (it overran memory, corrupted the heap or
// looped forever on each of these) goes through the screen model's guards: the model survives,
// keeps the cursor on the screen and keeps what the sequences mean where they mean anything.
#include <gtest/gtest.h>
#include <malloc.h>

#include <string>
#include <variant>
#include <vector>

#include "term/screen.h"

namespace term {
namespace {

struct Size {
    uint16_t rows, cols;
};
using Step = std::variant<std::string, Size>;

std::string row_text(const Screen& s, uint16_t r) { return s.text({r, 0}, {r, s.cols()}); }

void replay(Screen& s, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        if (auto* bytes = std::get_if<std::string>(&step))
            s.feed(*bytes);
        else
            s.resize(std::get<Size>(step).rows, std::get<Size>(step).cols);
        ASSERT_LT(s.cursor().row, s.rows());
        ASSERT_LT(s.cursor().col, s.cols());
    }
}

TEST(HostileOutput, KnownCrashesAreSurvived) {
    const std::string lines = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n";
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* last_row;  // the text of the row the cursor ends on
    } cases[] = {
        {"17 empty SGR arguments", {std::string("\x1b[;;;;;;;;;;;;;;;;mok")}, "ok"},
        {"300 SGR arguments", {"\x1b[" + std::string(300, ';') + "1mok"}, "ok"},
        {"arguments split across blocks", {std::string("\x1b[;;;;;;;;"), std::string(";;;;;;;;;;;;"), std::string("mok")}, "ok"},
        {"numbers past any size", {std::string("\x1b[99999999999999999999999999C\x1b[4294967295S\x1b[9999999999L\rok")}, "ok"},
        {"scroll region past a shrunk screen",
         {std::string("\x1b[10;20r\x1b[20;1H"), Size{5, 80}, lines + "end"}, "end"},
        {"scroll region past a shrunk screen, answers in 8 bits",
         {std::string("\x1b G\x1b[10;20r\x1b[20;1H"), Size{5, 80}, lines + "end"}, "end"},
        {"scroll region then grow and shrink",
         {std::string("\x1b[3;4r"), Size{2, 80}, Size{30, 80}, lines + "end"}, "end"},
        {"left and right margins past a narrowed screen",
         {std::string("\x1b[?69h\x1b[30;60s\x1b[?6h"), Size{24, 20}, std::string("\x1b[4h\x1b[5@\x1b[3P") + lines + "end"}, "end"},
        {"saved cursor past a shrunk screen",
         {std::string("\x1b[20;70H\x1b" "7"), Size{5, 10}, std::string("\x1b" "8x\tx\r\n")}, ""},
        {"saved cursor of 1048 past a shrunk screen",
         {std::string("\x1b[20;70H\x1b[?1048h"), Size{5, 10}, std::string("\x1b[?1048lx")}, "         x"},
        {"alternate screen left past a shrunk screen",
         {std::string("\x1b[20;70H\x1b[?1049h"), Size{5, 10}, std::string("\x1b[?1049lx")}, "         x"},
        {"C1 control as UTF-8 in insert mode", {std::string("\x1b[4h\xc2\x96 \xc2\x9b\xc2\x80ok")}, " ok"},
        {"repeat before any glyph", {std::string("\x1b[b\x1b[5bok")}, "ok"},
        {"repeat after a glyph of width 0", {std::string("\x1b[2C\xcc\x81\x1b[b\r\x1b[Kok")}, "ok"},
        {"repeat after the alignment test", {std::string("\x1b#8\x1b[3b\r\x1b[Kok")}, "ok"},
        {"repeat after the alignment test, split", {std::string("\x1b#"), std::string("8\x1b["), std::string("b\r\x1b[Kok")}, "ok"},
        {"repeat of a glyph of width 0 after the alignment test",
         {std::string("\x1b[2C\xcc\x81\x1b#8\x1b[b\r\x1b[Kok")}, "ok"},
        {"cursor row pushed off the top by a shrink", {std::string(24 * 80 - 1, 'x') + "\x1b[H", Size{3, 80}, std::string("\x1b[1Aok")}, ""},
        {"string terminator split across blocks", {std::string("\x1b]0;title\x1b"), std::string("\\ok")}, "ok"},
        {"control inside a string terminator", {std::string("\x1b]0;title\x1b\r\0\\ok", 15)}, "ok"},
        {"resize between a string's ESC and its end", {std::string("\x1b]0;title\x1b"), Size{5, 40}, std::string("\\ok")}, "ok"},
        {"string open at a resize", {std::string("\x1b]0;title"), Size{5, 40}, std::string("rest\x07ok")}, "restok"},
        {"sequence held at a resize", {std::string("\x1b[1;"), Size{5, 40}, std::string("31mok")}, "ok"},
        {"tiny screens", {Size{1, 1}, std::string("\x1b[1;1r\x1b[?69h\x1b[1;1s\xe4\xb8\x80wide\r\n\x1b" "8\x1b[b"), Size{2, 1}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s(24, 80);
        replay(s, c.steps);
        if (*c.last_row) {
            EXPECT_EQ(row_text(s, s.cursor().row), c.last_row);
        }
    }
}

TEST(HostileOutput, GuardsKeepWhatSequencesMean) {
    struct Case {
        const char* name;
        std::vector<std::string> blocks;
        const char* text;
        uint16_t attrs;  // of the first cell
    } cases[] = {
        // The first 16 arguments are kept: italic stays, strike-through (the 17th) is dropped.
        {"arguments past the 16th", {"\x1b[3;0;0;0;0;0;0;0;0;0;0;0;0;0;0;3;9mX"}, "X", kItalic},
        {"a full 16 arguments", {"\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;3;9mX"}, "X", kItalic | kStrike},
        {"a CSI split byte by byte", {"\x1b", "[", "3", ";", "9", "m", "X"}, "X", kItalic | kStrike},
        {"controls inside a split CSI run in place", {"\x1b[3", "\r;", "9mX"}, "X", kItalic | kStrike},
        {"C1 control dropped", {"a\xc2\x96" "b"}, "ab", 0},
        {"C1 control split from its lead byte", {"a\xc2", "\x96" "b"}, "ab", 0},
        {"C1 control around a sequence", {"\xc2\x1b[3m\x9b" "b"}, "b", kItalic},
        {"Latin-1 text kept", {"\xc2", "\xa9", "\xc2\xb0"}, "\xc2\xa9\xc2\xb0", 0},
        {"repeat after a glyph", {"x\x1b[3b"}, "xxxx", 0},
        {"repeat of the text before the alignment test", {"x\x1b#8\x1b[b"}, "ExEEEEEEEEEEEEEEEEEE", 0},
        {"a count past the cap", {"\x1b[70000Cx"}, "                   x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s(3, 20);
        for (const std::string& b : c.blocks) s.feed(b);
        EXPECT_EQ(row_text(s, 0), c.text);
        EXPECT_EQ(s.cell(0, 0).attrs(), c.attrs);
    }
}

// libvterm keeps every combining mark after a glyph and scans them all again on each write: a
// stream of nothing but marks grew it without bound and slowed it down with the square of its size.
TEST(HostileOutput, EndlessCombiningMarksTakeBoundedMemory) {
    Screen s(24, 80);
    s.feed("e");
    std::string block;
    for (size_t k = 0; k < 64 * 1024 / 2; ++k) block += "\xcc\x81";
    auto in_use = [] {
        struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;  // large blocks are mapped on their own
    };
    const size_t before = in_use();
    for (int k = 0; k < 32; ++k) s.feed(block);  // 2 MiB in the reader's blocks
    EXPECT_LT(in_use(), before + 256 * 1024);
    EXPECT_EQ(s.base(s.cell(0, 0)), U'e');
    EXPECT_EQ(s.marks(s.cell(0, 0)), std::u32string(5, U'\u0301'));
    EXPECT_EQ(s.cursor().col, 1);
}

// Status requests (DCS $ q): libvterm 0.1.4 answers a few; any other one reached undefined
// behaviour in it. Those get the answer for an invalid request; other DCS strings get none.
TEST(HostileOutput, StatusRequestsAreAnsweredSafely) {
    const std::string invalid = "\x1bP0$r\x1b\\";
    struct Case {
        const char* name;
        std::vector<std::string> blocks;
        std::string answer;
        const char* text;
    } cases[] = {
        {"unknown setting", {"\x1bP$q;\x1b\\ok"}, invalid, "ok"},
        {"unknown setting, ended by BEL", {"\x1bP$qx\x07ok"}, invalid, "ok"},
        {"unknown setting, split", {"\x1bP", "$", "q;\x1b", "\\ok"}, invalid, "ok"},
        {"long setting", {"\x1bP$q" + std::string(300, 'm') + "\x1b\\ok"}, invalid, "ok"},
        {"text before the request in another block", {"\x1bPab", "$q;\x1b\\ok"}, "", "ok"},
        {"top and bottom margins", {"\x1b[2;3r\x1bP$qr\x1b\\ok"}, "\x1bP1$r2;3r\x1b\\", "ok"},
        {"cursor style, split", {"\x1b[4 q\x1bP$", "q q\x1b\\"}, "\x1bP1$r4 q\x1b\\", ""},
        // libvterm runs controls inside the string; they are not part of the request.
        {"control inside", {"ab\x1bP$q\rr\x1b\\X"}, "\x1bP1$r1;3r\x1b\\", "Xb"},
        {"other DCS", {"\x1bPxyz\x1b\\ok"}, "", "ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s(3, 20);
        for (const std::string& b : c.blocks) s.feed(b);
        EXPECT_EQ(s.take_output(), c.answer);
        if (*c.text) {
            EXPECT_EQ(row_text(s, s.cursor().row), c.text);
        }
    }
}

}  // namespace
}  // namespace term
