// The box's keys. "Back" and "forward" are the directions the user sees: on a right-to-left
// line → moves towards the line's start.
#include <GLFW/glfw3.h>

#include <algorithm>

#include "compose/compose.h"
#include "compose/direction.h"
#include "gui/input.h"
#include "gui/shortcut.h"

namespace compose {

namespace {

// Index just past the last line feed before `at`, or 0 when there is none. For "ab\ncd" at 4, the
// search from 3 finds the line feed at 2 and gives 3.
std::size_t line_start(std::u32string_view text, std::size_t at) {
    std::size_t lf = at ? text.rfind(U'\n', at - 1) : std::u32string_view::npos;
    return lf == std::u32string_view::npos ? 0 : lf + 1;
}

// The line feed's own index, or the text size, so the line's end never includes its line feed.
std::size_t line_end(std::u32string_view text, std::size_t at) {
    std::size_t lf = text.find(U'\n', at);
    return lf == std::u32string_view::npos ? text.size() : lf;
}

// Spaces directly before `at`, then back to the previous space or line feed.
std::size_t word_start(std::u32string_view text, std::size_t at) {
    while (at > 0 && text[at - 1] == U' ') --at;
    while (at > 0 && text[at - 1] != U' ' && text[at - 1] != U'\n') --at;
    // For "foo bar  " at 9: the two spaces are skipped to 7, then "bar" back to 4.
    return at;
}

}  // namespace

// Returns true when the key is handled and false so other handlers can take it. The cursor is
// clamped first, and the current line's bounds and column are worked out once, from the text as it
// is before any edit below.
bool Compose::press(const gui::Event& e, Outcome& outcome) {
    cursor = std::min(cursor, text.size());
    const gui::Modifiers& m = e.mods;
    const std::u32string_view all = text;
    const std::size_t start = line_start(all, cursor), end = line_end(all, cursor);
    const std::size_t column = cursor - start;
    // Removes [from, to) and leaves the cursor at `from`; every caller passes from <= to.
    auto erase = [&](std::size_t from, std::size_t to) {
        text.erase(from, to - from);
        cursor = from;
    };

    switch (e.key.code) {
        case GLFW_KEY_LEFT:
        case GLFW_KEY_RIGHT: {
            // The comparison is an exclusive or: Left on a left-to-right line or Right on a
            // right-to-left line moves back.
            bool back = (e.key.code == GLFW_KEY_LEFT) != is_rtl_line(all.substr(start, end - start));
            // Super jumps to the line's start or end. A plain arrow steps one character and may
            // cross a line feed. Other modifiers are left to other handlers.
            if (m.super)
                cursor = back ? start : end;
            else if (m.none())
                cursor = back ? (cursor ? cursor - 1 : 0) : std::min(cursor + 1, text.size());
            else
                return false;
            return true;
        }
        // Down keeps the column, capped at the next line's end. For "abcdef\nxy" with the cursor
        // at 4: next is 7, and min(11, 9) gives 9.
        case GLFW_KEY_DOWN:
            if (end == text.size()) {
                cursor = end;
            } else {
                std::size_t next = end + 1;
                cursor = std::min(next + column, line_end(all, next));
            }
            return true;
        case GLFW_KEY_UP:
            if (start == 0) {
                cursor = 0;
            } else {
                // The cap start - 1 is the previous line's line feed, which is its end.
                std::size_t previous = line_start(all, start - 1);
                cursor = std::min(previous + column, start - 1);
            }
            return true;
        case GLFW_KEY_HOME:
            cursor = start;
            return true;
        case GLFW_KEY_END:
            cursor = end;
            return true;
        case GLFW_KEY_ESCAPE:
            outcome = Outcome::cancel();
            return true;
        case GLFW_KEY_BACKSPACE:
            // Super erases to the line start, Alt or Ctrl back to the word start, and a plain
            // Backspace one character; at 0 it does nothing.
            if (m.super)
                erase(start, cursor);
            else if (m.alt || m.ctrl)  // Ctrl as well: what Linux text fields use for a word
                erase(word_start(all, cursor), cursor);
            else if (cursor > 0)
                erase(cursor - 1, cursor);
            return true;
        case GLFW_KEY_DELETE:
            if (cursor < text.size()) erase(cursor, cursor + 1);
            return true;
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER:
            // Enter is always consumed, even when there is nothing to send. After a send, the text
            // and cursor are reset.
            if (m.shift || m.alt) {
                insert("\n");
            } else if (sendable()) {
                outcome = Outcome::send(utf8());
                text.clear();
                cursor = 0;
            }
            return true;
        default:
            if (m.super && gui::logical_key(e) == U'a') {
                cursor = text.size();  // there is no selection to make
                return true;
            }
            // Unhandled keys, including plain letters, go back to the caller.
            return false;
    }
}

}  // namespace compose
