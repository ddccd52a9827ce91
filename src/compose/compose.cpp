#include "compose/compose.h"

#include <algorithm>

#include "gui/input.h"
#include "utf8_text/utf8_text.h"

namespace compose {

namespace {

// Line feeds and tabs are text; other control characters (a pasted CR, escape sequences)
// would only show as boxes and are dropped.
bool keeps(char32_t c) {
    if (c == U'\n' || c == U'\t') return true;
    return !utf8_text::is_control(c);
}

std::u32string filtered(std::string_view utf8) {
    std::u32string chars = utf8_text::decode(utf8);
    std::erase_if(chars, [](char32_t c) { return !keeps(c); });
    return chars;
}

}  // namespace

void Compose::insert(std::string_view utf8) {
    std::u32string chars = filtered(utf8);
    cursor = std::min(cursor, text.size());
    text.insert(cursor, chars);
    cursor += chars.size();
}

void Compose::set_text(std::string_view utf8) {
    text = filtered(utf8);
    cursor = text.size();
}

std::string Compose::utf8() const { return utf8_text::encode(text); }

bool Compose::sendable() const {
    return std::any_of(text.begin(), text.end(), [](char32_t c) { return !utf8_text::is_white_space(c); });
}

Outcome Compose::handle_input(gui::FrameInput& input) {
    Outcome last;
    for (std::size_t i = 0; i < input.events.size(); ++i) {
        const gui::Event& e = input.events[i];
        if (e.consumed) continue;
        bool used = false;
        if (gui::is_meta_text(e)) continue;  // Alt+letter edits nothing in the box
        if (e.kind == gui::EventKind::Text || e.kind == gui::EventKind::Paste) {
            insert(e.text);
            used = true;
        } else if (e.kind == gui::EventKind::Key && e.pressed) {
            used = press(e, last);
        }
        if (used) {
            input.consume(i);
            blink_since = 0;  // typing shows the caret and starts its blinking again
        }
    }
    return last;
}

}  // namespace compose
