/*
 * Matches GLFW key events against shortcuts and builds the text that shows them. A shortcut names
 * a printable key by its lower-case character plus its US-layout code, or a named key by its code
 * alone. logical_key brings an event into the same lower-case form, taking the layout's character
 * when the event carries one and the US position otherwise. take_shortcut scans a frame's events
 * for the first unconsumed press or repeat that matches and consumes it, so one press never
 * triggers two shortcuts.
 */
#include "gui/shortcut.h"

#include "utf8_text/utf8_text.h"

#include <GLFW/glfw3.h>

namespace gui {

namespace {

// GLFW's key codes are positions on a US keyboard; printable ones equal their ASCII character.
int us_code_of(char32_t ch) {
    // Letters map to their upper-case ASCII codes: 't' (116) gives 84, which is GLFW_KEY_T.
    if (ch >= 'a' && ch <= 'z') return int(ch - 'a' + 'A');
    switch (ch) {
        case '\'':
        case ',':
        case '-':
        case '.':
        case '/':
        case ';':
        case '=':
        case '[':
        case '\\':
        case ']':
        case '`':
        case ' ':
            return int(ch);
        default:
            if (ch >= '0' && ch <= '9') return int(ch);
            // Any other character, such as '+', which has no key of its own on a US layout, gives
            // -1, so that shortcut can match only by its character.
            return -1;
    }
}

char32_t us_char_of(int code) {
    if (code >= GLFW_KEY_A && code <= GLFW_KEY_Z) return char32_t(code - 'A' + 'a');
    if ((code >= GLFW_KEY_0 && code <= GLFW_KEY_9) || code == GLFW_KEY_APOSTROPHE || code == GLFW_KEY_COMMA ||
        code == GLFW_KEY_MINUS || code == GLFW_KEY_PERIOD || code == GLFW_KEY_SLASH || code == GLFW_KEY_SEMICOLON ||
        code == GLFW_KEY_EQUAL || code == GLFW_KEY_LEFT_BRACKET || code == GLFW_KEY_BACKSLASH ||
        code == GLFW_KEY_RIGHT_BRACKET || code == GLFW_KEY_GRAVE_ACCENT)
        return char32_t(code);
    // These keypad keys get the symbol they type, so a '+', '-' or '=' shortcut also matches from
    // the keypad.
    if (code == GLFW_KEY_KP_ADD) return '+';
    if (code == GLFW_KEY_KP_SUBTRACT) return '-';
    if (code == GLFW_KEY_KP_EQUAL) return '=';
    return 0;
}

bool is_press(const Event& e) { return e.kind == EventKind::Key && e.pressed && !e.consumed; }

bool same_key(char32_t logical, const Event& e, const Shortcut& s) {
    // A shortcut with a character compares layout characters only; its code is ignored here, and
    // exact_match adds the code as an alternative.
    if (s.ch) return logical == s.ch;
    return e.key.code == s.code;
}

}  // namespace

Shortcut Shortcut::key(char32_t ch, bool command) {
    Shortcut s;
    s.ch = ch;
    s.code = us_code_of(ch);
    s.command = command;
    return s;
}

Shortcut Shortcut::named(int glfw_code) {
    Shortcut s;
    s.code = glfw_code;
    return s;
}

char32_t logical_key(const Event& e) {
    char32_t c = e.key.logical ? e.key.logical : us_char_of(e.key.code);
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    return c;
}

bool standard_match(const Event& e, const Shortcut& s) {
    if (!same_key(logical_key(e), e, s)) return false;
    const Modifiers& m = e.mods;
    if (s.option && !m.alt) return false;
    if (s.shift && !m.shift) return false;
    if (s.command && !m.super) return false;
    if (s.control && !m.ctrl) return false;
    if (!s.command && !s.control && (m.super || m.ctrl)) return false;
    return true;
}

bool exact_match(const Event& e, const Shortcut& s) {
    // The code >= 0 test matters because GLFW reports unidentified keys as -1, which would
    // otherwise match every shortcut whose code is -1.
    bool key = same_key(logical_key(e), e, s) || (s.code >= 0 && e.key.code == s.code);
    if (!key) return false;
    const Modifiers& m = e.mods;
    return m.shift == s.shift && m.super == s.command && !m.alt;
}

bool take_shortcut(FrameInput& input, const Shortcut& s, bool exact) {
    for (std::size_t i = 0; i < input.events.size(); ++i) {
        const Event& e = input.events[i];
        if (!is_press(e)) continue;
        if (exact ? exact_match(e, s) : standard_match(e, s)) {
            // The consumed event fails is_press afterwards, so later calls for other shortcuts
            // pass over it.
            input.consume(i);
            return true;
        }
    }
    return false;
}

std::vector<std::string> shortcut_caps(const Shortcut& s) {
    std::vector<std::string> caps;
    if (s.control) caps.emplace_back("Ctrl");
    if (s.option) caps.emplace_back("Alt");
    if (s.shift) caps.emplace_back("Shift");
    if (s.command) caps.emplace_back("Super");
    if (s.ch) {
        // Letters are shown upper case, 't' as "T"; other characters appear as they are.
        char32_t c = s.ch >= 'a' && s.ch <= 'z' ? s.ch - 'a' + 'A' : s.ch;
        utf8_text::append(caps.emplace_back(), c);
        return caps;
    }
    switch (s.code) {
        case GLFW_KEY_ESCAPE:
            caps.emplace_back("Esc");
            break;
        case GLFW_KEY_ENTER:
            caps.emplace_back("Enter");
            break;
        case GLFW_KEY_TAB:
            caps.emplace_back("Tab");
            break;
        case GLFW_KEY_SPACE:
            caps.emplace_back("Space");
            break;
        default:
            // F keys are numbered from their offset to F1: GLFW_KEY_F1 + 1 gives "F2".
            if (s.code >= GLFW_KEY_F1 && s.code <= GLFW_KEY_F25)
                caps.push_back("F" + std::to_string(s.code - GLFW_KEY_F1 + 1));
            else
                caps.emplace_back("?");
    }
    return caps;
}

std::string shortcut_label(const Shortcut& s) {
    std::string out;
    // "+" goes only between caps, so a single cap like "F2" stays bare.
    for (const std::string& cap : shortcut_caps(s)) out += (out.empty() ? "" : "+") + cap;
    return out;
}

}  // namespace gui
