#include "term/keys.h"

#include <GLFW/glfw3.h>

namespace term {

namespace {

constexpr char kEsc = '\x1b';

// The letter of a key for Ctrl combinations: the layout's Latin letter when it has one (so Ctrl+C
// follows Dvorak), else the key's US position (so Ctrl+C works on a Hebrew layout too).
char letter_of(const gui::Key& key) {
    if (key.logical >= U'a' && key.logical <= U'z') return char(key.logical);
    if (key.logical >= U'A' && key.logical <= U'Z') return char(key.logical - U'A' + U'a');
    if (key.code >= GLFW_KEY_A && key.code <= GLFW_KEY_Z) return char('a' + (key.code - GLFW_KEY_A));
    return 0;
}

// Ctrl with the punctuation keys that have a control code on every terminal.
int control_punctuation(int code) {
    switch (code) {
        case GLFW_KEY_SPACE:
            return 0x00;
        case GLFW_KEY_LEFT_BRACKET:
            return 0x1b;
        case GLFW_KEY_BACKSLASH:
            return 0x1c;
        case GLFW_KEY_RIGHT_BRACKET:
            return 0x1d;
        case GLFW_KEY_SLASH:
            return 0x1f;
        default:
            return -1;
    }
}

char arrow_letter(int code) {
    switch (code) {
        case GLFW_KEY_UP:
            return 'A';
        case GLFW_KEY_DOWN:
            return 'B';
        case GLFW_KEY_RIGHT:
            return 'C';
        case GLFW_KEY_LEFT:
            return 'D';
        default:
            return 0;
    }
}

std::string arrow(char letter, const gui::Modifiers& m, bool app_cursor) {
    if (m.alt && !m.ctrl) {
        // Word moves, as readline and the agents' editors expect them.
        if (letter == 'D')
            return "\x1b"
                   "b";
        if (letter == 'C')
            return "\x1b"
                   "f";
        return std::string("\x1b[1;3") + letter;
    }
    if (m.ctrl) return "\x1b[1;" + std::to_string(5 + int(m.shift) + 2 * int(m.alt)) + letter;
    if (m.shift) return std::string("\x1b[1;2") + letter;
    return std::string(1, kEsc) + (app_cursor ? 'O' : '[') + letter;
}

std::string function_key(int code) {
    if (code >= GLFW_KEY_F1 && code <= GLFW_KEY_F4) return std::string("\x1bO") + char('P' + (code - GLFW_KEY_F1));
    static const char* const kLater[] = {"15", "17", "18", "19", "20", "21", "23", "24"};  // F5 to F12
    if (code >= GLFW_KEY_F5 && code <= GLFW_KEY_F12) return std::string("\x1b[") + kLater[code - GLFW_KEY_F5] + "~";
    return {};
}

}  // namespace

std::string key_sequence(const gui::Event& e, bool app_cursor) {
    if (e.kind == gui::EventKind::Text) return e.mods.alt ? kEsc + e.text : e.text;
    if (e.kind != gui::EventKind::Key || !e.pressed) return {};
    const gui::Modifiers& m = e.mods;
    if (m.super && !m.ctrl) return {};
    // Alt as Meta: an ESC before what the key sends alone.
    std::string meta = m.alt ? std::string(1, kEsc) : std::string();
    if (m.ctrl) {
        if (char letter = letter_of(e.key)) return meta + char(letter - 'a' + 1);
        if (int code = control_punctuation(e.key.code); code >= 0) return meta + char(code);
    }
    if (char letter = arrow_letter(e.key.code)) return arrow(letter, m, app_cursor);
    switch (e.key.code) {
        case GLFW_KEY_ESCAPE:
            return std::string(1, kEsc);
        case GLFW_KEY_TAB:
            return m.shift ? "\x1b[Z" : "\t";
        case GLFW_KEY_BACKSPACE:
            return meta + '\x7f';
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER:
            return (m.alt || m.shift) ? "\x1b\r" : "\r";
        case GLFW_KEY_INSERT:
            return "\x1b[2~";
        case GLFW_KEY_DELETE:
            return "\x1b[3~";
        case GLFW_KEY_HOME:
            return app_cursor ? "\x1bOH" : "\x1b[H";
        case GLFW_KEY_END:
            return app_cursor ? "\x1bOF" : "\x1b[F";
        case GLFW_KEY_PAGE_UP:
            return "\x1b[5~";
        case GLFW_KEY_PAGE_DOWN:
            return "\x1b[6~";
        default:
            return function_key(e.key.code);
    }
}

}  // namespace term
