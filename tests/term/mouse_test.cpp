/*
 * Checks two helpers. mouse_report_bytes encodes one button event at a 0-based cell in the mouse
 * encoding the program chose. wheel_lines turns wheel pixels into whole lines and carries the
 * remainder between calls in a float the caller holds.
 */
#include "term/mouse.h"

#include <gtest/gtest.h>

namespace term {
namespace {

TEST(MouseReport, Encodings) {
    // Shift adds 4 to the button code, and Ctrl+Alt adds 16 + 8.
    gui::Modifiers none, ctrl_alt{.ctrl = true, .alt = true}, shift{.shift = true};
    // Rows and columns are 0-based here and 1-based on the wire, so row 4, column 9 becomes 5;10
    // in SGR. The classic form adds 32 to each byte, so column 9 is 32 + 1 + 9 = 42 (0x2a). Column
    // 222 gives 255, the last byte value, and column 223 would need 256, so nothing is sent. A
    // classic release reports button 3. In the UTF-8 form, column 300 gives 32 + 1 + 300 = 333,
    // encoded as U+014D.
    struct Case {
        const char* what;
        MouseEncoding enc;
        uint8_t code;
        gui::Modifiers mods;
        uint16_t row, col;
        bool pressed;
        std::string bytes;
    } cases[] = {
        {"SGR press", MouseEncoding::Sgr, 0, none, 4, 9, true, "\x1b[<0;10;5M"},
        {"SGR release keeps the button", MouseEncoding::Sgr, 1, none, 0, 0, false, "\x1b[<1;1;1m"},
        {"SGR modifiers", MouseEncoding::Sgr, 0, ctrl_alt, 0, 0, true, "\x1b[<24;1;1M"},
        {"SGR shift", MouseEncoding::Sgr, 64, shift, 0, 0, true, "\x1b[<68;1;1M"},
        {"SGR far column", MouseEncoding::Sgr, 0, none, 0, 223, true, "\x1b[<0;224;1M"},
        {"classic press", MouseEncoding::Default, 0, none, 4, 9, true, "\x1b[M\x20\x2a\x25"},
        {"classic release sets the low bits", MouseEncoding::Default, 1, none, 0, 0, false, "\x1b[M\x23\x21\x21"},
        {"classic motion with a button", MouseEncoding::Default, 32, none, 0, 0, true, "\x1b[M\x40\x21\x21"},
        {"classic wheel down", MouseEncoding::Default, 65, none, 1, 2, true, "\x1b[M\x61\x23\x22"},
        {"classic last column", MouseEncoding::Default, 0, none, 222, 222, true, "\x1b[M\x20\xff\xff"},
        {"classic past column 223: nothing", MouseEncoding::Default, 0, none, 0, 223, true, ""},
        {"classic past row 223: nothing", MouseEncoding::Default, 0, none, 223, 0, true, ""},
        {"UTF-8 small values as bytes", MouseEncoding::Utf8, 0, none, 0, 0, true, "\x1b[M\x20\x21\x21"},
        {"UTF-8 column 300 as a character", MouseEncoding::Utf8, 0, none, 0, 300, true, "\x1b[M\x20\xc5\x8d\x21"},
        {"urxvt", MouseEncoding::Urxvt, 0, none, 4, 9, true, "\x1b[32;10;5M"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mouse_report_bytes(c.enc, c.code, c.mods, c.row, c.col, c.pressed), c.bytes) << c.what;
}

TEST(WheelLines, KeepsFractionsUntilTheDirectionChanges) {
    float rest = 0;
    // 2.5 lines of 16 pixels give 2 whole lines and keep 8 pixels as the rest.
    EXPECT_EQ(wheel_lines(2.5f * 16, 16, rest), 2);
    EXPECT_FLOAT_EQ(rest, 8);
    EXPECT_EQ(wheel_lines(0.5f * 16, 16, rest), 1);  // the half line left over counts
    EXPECT_FLOAT_EQ(rest, 0);
    EXPECT_EQ(wheel_lines(0.5f * 16, 16, rest), 0);
    // The rest of +8 is dropped when the wheel reverses, so -12 pixels become the new rest.
    EXPECT_EQ(wheel_lines(-0.75f * 16, 16, rest), 0);  // reversing drops the half line
    EXPECT_FLOAT_EQ(rest, -12);
    // -12 - 480 = -492 pixels is -30.75 lines, which rounds toward zero to -30.
    EXPECT_EQ(wheel_lines(-30 * 16, 16, rest), -30);
    EXPECT_EQ(wheel_lines(0, 16, rest), 0);
}

}  // namespace
}  // namespace term
