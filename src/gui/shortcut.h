#pragma once
// Matching key presses against shortcuts, and the labels that show them. ⌘ is the Super key here.
#include <string>
#include <vector>

#include "gui/input.h"

namespace gui {

struct Shortcut {
    char32_t ch = 0;  // printable key, lower case ('t', '=', '['); 0 for a named key
    int code = -1;    // GLFW key code: the named key (F2, Escape) or the printable key's US position
    bool command = false, shift = false, option = false, control = false;

    static Shortcut key(char32_t ch, bool command = true);  // code from the US layout
    static Shortcut named(int glfw_code);
    Shortcut with_shift() const {
        auto s = *this;
        s.shift = true;
        return s;
    }
    Shortcut with_option() const {
        auto s = *this;
        s.option = true;
        return s;
    }
    Shortcut with_control() const {
        auto s = *this;
        s.control = true;
        return s;
    }
    Shortcut without_command() const {
        auto s = *this;
        s.command = false;
        return s;
    }
};

// The key's identity on the user's layout: a lower-case character for printable keys, else 0.
char32_t logical_key(const Event& e);

// Logical key equal; Option and Shift of the shortcut held (extra ones allowed); Command of the
// shortcut held (Control then ignored); Control of the shortcut held; a shortcut without Command
// and Control only when neither is held.
bool standard_match(const Event& e, const Shortcut& s);

// Logical or physical key equal (a shifted bracket reported as a brace still matches); Shift
// and Command exactly as the shortcut; Option not held; Control ignored.
bool exact_match(const Event& e, const Shortcut& s);

// Finds the first unconsumed press or repeat that matches and consumes it.
bool take_shortcut(FrameInput& input, const Shortcut& s, bool exact = false);

// {"Shift", "Super", "T"}: one text per key, modifiers first; the one place key names are made.
std::vector<std::string> shortcut_caps(const Shortcut& s);
// "Super+K", "Shift+Super+T", "F2": the caps joined by "+".
std::string shortcut_label(const Shortcut& s);

}  // namespace gui
