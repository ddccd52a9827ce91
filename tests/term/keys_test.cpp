/*
 * Checks key_sequence, which turns one key or text event plus the application-cursor flag into the
 * bytes a program reads. Each table row gives a physical GLFW key, its modifiers, the layout's
 * character and the expected bytes. An empty string means the key sends nothing, which leaves it
 * to text input or to the window.
 */
#include "term/keys.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

namespace term {
namespace {

// One row of the table. The field logical is the character the layout puts on the key, and 0 means
// no character is given.
struct KeyCase {
    const char* what;
    int code;
    gui::Modifiers mods;
    bool app_cursor;
    std::string bytes;
    char32_t logical = 0;
};

// Modifier sets used by the rows; the designated initialisers leave every other flag false.
constexpr gui::Modifiers kNone{};
constexpr gui::Modifiers kShift{.shift = true};
constexpr gui::Modifiers kCtrl{.ctrl = true};
constexpr gui::Modifiers kAlt{.alt = true};
constexpr gui::Modifiers kSuper{.super = true};
constexpr gui::Modifiers kCtrlShift{.shift = true, .ctrl = true};
constexpr gui::Modifiers kAltShift{.shift = true, .alt = true};
constexpr gui::Modifiers kCtrlAlt{.ctrl = true, .alt = true};
constexpr gui::Modifiers kSuperCtrl{.ctrl = true, .super = true};

// Ctrl with a letter gives the letter's code minus 64 (A gives 0x01, Z gives 0x1a), and Alt adds
// an ESC in front; Ctrl+Shift gives the same byte as Ctrl. Modified cursor keys use xterm's CSI
// 1;m form, where m is 1 plus Shift 1, Alt 2 and Ctrl 4. So Alt+Up is 3, Ctrl+Left is 5 and
// Ctrl+Shift+Right is 6. Application cursor mode switches only the unmodified forms to SS3.
TEST(KeySequence, Table) {
    // The Dvorak row takes its control byte from the logical 'c' even though the physical key is
    // I. The Hebrew row's logical character is not ASCII, so it falls back to the physical C.
    // Super alone sends nothing, but with Ctrl the control byte still goes out.
    const KeyCase cases[] = {
        {"Ctrl+A", GLFW_KEY_A, kCtrl, false, "\x01"},
        {"Ctrl+Z", GLFW_KEY_Z, kCtrl, false, "\x1a"},
        {"Ctrl+Shift+A", GLFW_KEY_A, kCtrlShift, false, "\x01"},
        {"Ctrl+Alt+A (meta)", GLFW_KEY_A, kCtrlAlt, false, "\x1b\x01"},
        {"Ctrl+C on a Dvorak layout follows the layout", GLFW_KEY_I, kCtrl, false, "\x03", U'c'},
        {"Ctrl+C on a Hebrew layout follows the key", GLFW_KEY_C, kCtrl, false, "\x03", U'ב'},
        {"Ctrl+Space", GLFW_KEY_SPACE, kCtrl, false, std::string(1, '\0')},
        {"Ctrl+[", GLFW_KEY_LEFT_BRACKET, kCtrl, false, "\x1b"},
        {"Ctrl+\\", GLFW_KEY_BACKSLASH, kCtrl, false, "\x1c"},
        {"Ctrl+/", GLFW_KEY_SLASH, kCtrl, false, "\x1f"},
        {"Super+A sends nothing", GLFW_KEY_A, kSuper, false, ""},
        {"Super+Ctrl+A sends the control byte", GLFW_KEY_A, kSuperCtrl, false, "\x01"},
        {"Super+Enter sends nothing", GLFW_KEY_ENTER, kSuper, false, ""},
        {"A alone is text", GLFW_KEY_A, kNone, false, ""},
        {"Space alone is text", GLFW_KEY_SPACE, kNone, false, ""},
        {"Alt+Left", GLFW_KEY_LEFT, kAlt, false,
         "\x1b"
         "b"},
        {"Alt+Right", GLFW_KEY_RIGHT, kAlt, false,
         "\x1b"
         "f"},
        {"Alt+Shift+Left", GLFW_KEY_LEFT, kAltShift, false,
         "\x1b"
         "b"},
        {"Alt+Up", GLFW_KEY_UP, kAlt, false, "\x1b[1;3A"},
        {"Shift+Down", GLFW_KEY_DOWN, kShift, false, "\x1b[1;2B"},
        {"Shift+Up in application mode", GLFW_KEY_UP, kShift, true, "\x1b[1;2A"},
        {"Ctrl+Left", GLFW_KEY_LEFT, kCtrl, false, "\x1b[1;5D"},
        {"Ctrl+Shift+Right", GLFW_KEY_RIGHT, kCtrlShift, false, "\x1b[1;6C"},
        {"Up", GLFW_KEY_UP, kNone, false, "\x1b[A"},
        {"Up in application mode", GLFW_KEY_UP, kNone, true, "\x1bOA"},
        {"Left in application mode", GLFW_KEY_LEFT, kNone, true, "\x1bOD"},
        {"Escape", GLFW_KEY_ESCAPE, kShift, false, "\x1b"},
        {"Tab", GLFW_KEY_TAB, kNone, false, "\t"},
        {"Shift+Tab", GLFW_KEY_TAB, kShift, false, "\x1b[Z"},
        {"Backspace", GLFW_KEY_BACKSPACE, kNone, false, "\x7f"},
        {"Alt+Backspace", GLFW_KEY_BACKSPACE, kAlt, false, "\x1b\x7f"},
        {"Enter", GLFW_KEY_ENTER, kNone, false, "\r"},
        {"Keypad Enter", GLFW_KEY_KP_ENTER, kNone, false, "\r"},
        {"Shift+Enter", GLFW_KEY_ENTER, kShift, false, "\x1b\r"},
        {"Alt+Enter", GLFW_KEY_ENTER, kAlt, false, "\x1b\r"},
        {"Insert", GLFW_KEY_INSERT, kNone, false, "\x1b[2~"},
        {"Delete", GLFW_KEY_DELETE, kShift, false, "\x1b[3~"},
        {"Home", GLFW_KEY_HOME, kNone, false, "\x1b[H"},
        {"End", GLFW_KEY_END, kNone, false, "\x1b[F"},
        {"Home in application mode", GLFW_KEY_HOME, kNone, true, "\x1bOH"},
        {"Page Up", GLFW_KEY_PAGE_UP, kNone, false, "\x1b[5~"},
        {"Page Down", GLFW_KEY_PAGE_DOWN, kNone, false, "\x1b[6~"},
        {"F1", GLFW_KEY_F1, kNone, false, "\x1bOP"},
        {"F4", GLFW_KEY_F4, kNone, false, "\x1bOS"},
        {"F5", GLFW_KEY_F5, kNone, false, "\x1b[15~"},
        {"F12", GLFW_KEY_F12, kNone, false, "\x1b[24~"},
        {"Caps Lock sends nothing", GLFW_KEY_CAPS_LOCK, kNone, false, ""},
    };
    // Each row becomes a press event with no repeat, and its description labels any failure.
    for (const KeyCase& c : cases) {
        gui::Event e = gui::Event::key_event(c.code, true, c.mods, c.logical);
        EXPECT_EQ(key_sequence(e, c.app_cursor), c.bytes) << c.what;
    }
}

// Text as the layout typed it: Alt (Meta) puts an ESC before it; AltGr is no Alt.
TEST(KeySequence, TextTypedWithAltIsMeta) {
    // Text events carry the layout's own character, so Alt is simply an ESC in front of the UTF-8
    // text, even for é. AltGr arrives here as text with no Alt flag set, so @ goes out without a
    // prefix.
    const struct {
        const char* what;
        std::string text;
        gui::Modifiers mods;
        std::string bytes;
    } cases[] = {
        {"Alt+B", "b", kAlt,
         "\x1b"
         "b"},
        {"Alt+F", "f", kAlt,
         "\x1b"
         "f"},
        {"Alt+D", "d", kAlt,
         "\x1b"
         "d"},
        {"Alt+Shift+B", "B", kAltShift,
         "\x1b"
         "B"},
        {"Alt+1", "1", kAlt,
         "\x1b"
         "1"},
        {"Alt+Shift+1 on a US layout", "!", kAltShift, "\x1b!"},
        {"Alt+.", ".", kAlt, "\x1b."},
        {"Alt+Space", " ", kAlt, "\x1b "},
        {"Alt with a letter beyond ASCII", "é", kAlt,
         "\x1b"
         "é"},
        {"AltGr+Q on a German layout", "@", kNone, "@"},
        {"plain text", "b", kNone, "b"},
    };
    // Application cursor mode plays no part for text events, so each row passes false.
    for (const auto& c : cases)
        EXPECT_EQ(key_sequence(gui::Event::text_event(c.text, c.mods), false), c.bytes) << c.what;
}

TEST(KeySequence, RepeatsSendReleasesDoNot) {
    // The fifth argument marks the event as a repeat; a held key still sends its sequence each
    // time.
    EXPECT_EQ(key_sequence(gui::Event::key_event(GLFW_KEY_UP, true, kNone, 0, true), false), "\x1b[A");
    // A release of the same key produces nothing.
    EXPECT_EQ(key_sequence(gui::Event::key_event(GLFW_KEY_UP, false, kNone), false), "");
}

}  // namespace
}  // namespace term
