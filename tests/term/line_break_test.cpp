// An Enter the program took as a line break: its input still holds the line typed, the cursor on
// the line under it with more of the input box below.
#include "term/line_break.h"

#include <gtest/gtest.h>

#include "utf8_text/utf8_text.h"

namespace term {
namespace {

// A horizontal rule drawn in an indexed foreground colour and reset with SGR 39. It stands in for
// the rules above and below the input.
constexpr const char* kRule = "\x1b[38;5;244m────────────────────────────────────────\x1b[39m";

// Claude's input box as it draws it under `above`: a rule, the input's lines, a rule, the footer;
// the cursor at the end of `cursor_line` (1-based, among `lines`).
std::string box(const std::vector<std::string>& lines, size_t cursor_line,
                const std::string& above = "⏺ Fake reply: hello") {
    // Clears the screen and homes the cursor first, so every case starts on row 0 whatever the
    // Screen held before.
    std::string out = "\x1b[H\x1b[2J" + above + "\r\n\r\n" + std::string(kRule) + "\r\n";
    for (const std::string& line : lines) out += line + "\x1b[K\r\n";
    out += std::string(kRule) + "\r\n  \x1b[2m? for shortcuts\x1b[22m";
    const size_t up = lines.size() - cursor_line + 2;
    out += "\x1b[" + std::to_string(up) + "A\r";
    // Moves right by utf8_text::length rather than by the byte count, since ❯, ▌ and ┃ take
    // several bytes each but one column.
    out += "\x1b[" + std::to_string(utf8_text::length(lines[cursor_line - 1])) + "C";
    return out;
}

TEST(LineBreak, TheInputStillHoldingTheLineTypedTellsALineBreak) {
    struct Case {
        const char* what;
        std::string drawn;
        const char* row_at_enter;  // as Turn::text has it, faint text left blank
        const char* typed;
        const char* typed_after;
        bool line_break;
    };
    // A line break is found when the line above the cursor still holds the typed text, with or
    // without its trailing backslash, and the cursor row holds nothing or the keys typed since. A
    // row_at_enter drawn only in part, or not at all, still matches. Other text above, other keys
    // on the new line, an emptied input, or no box below the line all answer false.
    const Case cases[] = {
        {"the backslash taken away, the cursor under the text", box({"❯ first line", "  "}, 2), "❯ first line\\",
         "first line\\", "", true},
        {"the backslash kept", box({"❯ first line\\", "  "}, 2), "❯ first line\\", "first line\\", "", true},
        {"keys typed since show on the new line", box({"❯ first line", "  se"}, 2), "❯ first line\\", "first line\\",
         "se", true},
        {"a line of a draft already under the first", box({"❯ one", "  two", "  "}, 3), "  two\\", "one\ntwo\\", "",
         true},
        {"none of the line drawn when Enter went", box({"❯ first line", "  "}, 2), "❯ ", "first line\\", "", true},
        {"part of it drawn", box({"❯ first line", "  "}, 2), "❯ first li", "first line\\", "", true},
        {"a line of a draft, not drawn", box({"❯ one", "  two", "  "}, 3), "  ", "one\ntwo\\", "", true},
        {"an input in a ▌ gutter", box({"▌ ❯ first line", "▌   "}, 2), "▌ ❯ first line\\", "first line\\", "", true},
        {"an input in a ┃ box", box({"┃ ❯ first line", "┃   "}, 2), "┃ ❯ first line\\", "first line\\", "", true},
        {"sent: the input empty again, the message above",
         box({"❯ "}, 1, "❯ first line\r\n\r\n⏺ Fake reply: first line"), "❯ first line", "first line", "", false},
        {"sent: the message echoed right above the input, its prompt drawn dim",
         "\x1b[H\x1b[2J\x1b[2m❯\x1b[22m first line\r\n\x1b[2m❯\x1b[22m \r\n  ? for shortcuts\x1b[1A\r\x1b[2C",
         "  first line", "first line", "", false},
        {"the cursor under the answer, which ends with the line typed",
         "\x1b[H\x1b[2J⏺ Fake reply: first line\r\n\r\n" + std::string(kRule) + "\x1b[2;1H", "❯ ", "first line", "",
         false},
        {"keys typed since, not drawn yet", box({"❯ first line", "  "}, 2), "❯ first line\\", "first line\\", "xy",
         true},
        {"other keys on the new line", box({"❯ first line", "  zz"}, 2), "❯ first line\\", "first line\\", "xy", false},
        {"another text above the cursor", box({"❯ other", "  "}, 2), "❯ first line\\", "first line\\", "", false},
        {"another text above the cursor, nothing drawn when Enter went", box({"❯ other", "  "}, 2), "❯ ",
         "first line\\", "", false},
        {"a plain prompt that printed the line it read: nothing below", "\x1b[H\x1b[2J$ read line\r\n> first line\r\n",
         "> first line", "first line", "", false},
    };
    for (const Case& c : cases) {
        // A fresh 12 by 40 screen for each case, so no row from an earlier case is seen.
        Screen screen(12, 40);
        screen.feed(c.drawn);
        // row_at_enter is the cursor row's text when Enter went, typed is the draft as typed, and
        // typed_after holds the keys sent since.
        EXPECT_EQ(shows_line_break(screen, c.row_at_enter, c.typed, c.typed_after), c.line_break) << c.what;
    }
}

}  // namespace
}  // namespace term
