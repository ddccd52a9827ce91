#pragma once
// An Enter the program took as a line break in its input rather than as the message sent: claude
// takes a backslash before Enter so, codex an Enter that closely follows typed text.
#include <cstdint>
#include <string>
#include <string_view>

#include "term/screen.h"

namespace term {

// A row as shown, without the white space and the edges of a box or gutter ("│", "┃", "▌") around it.
std::string_view inner_row(std::string_view row);

// The cursor's row up to the cursor, faint text too: a prompt drawn dim still begins the input.
std::string before_cursor(const Screen& screen);

// Whether anything is drawn under the cursor's row, as more of an input box is. A program that
// prints the line it read (a plain prompt) leaves nothing there.
bool drawn_below_cursor(const Screen& screen);

// An Enter is judged by what the program draws within this long: a busy machine may keep the
// program from answering a key for seconds.
inline constexpr uint64_t kLineBreakShowsWithinMs = 10'000;

// Whether `screen` shows the input still holding the line after an Enter: the row above the cursor
// holds what the cursor's row held up to the cursor when Enter went (`row_at_enter`), and after it
// at most the rest of the line typed (the last line of `typed`) that was not drawn yet then, a
// backslash at its end taken away or not; the cursor's row holds no more than what was typed since
// (`typed_after`) before the cursor, and more of the input box is drawn below.
bool shows_line_break(const Screen& screen, std::string_view row_at_enter, std::string_view typed,
                      std::string_view typed_after);

// An Enter typed after text, until the program's answer tells whether it sent it.
struct EnterToJudge {
    uint64_t serial = 0;  // the turn it made
    uint64_t ms = 0;
    std::string row;                        // the cursor's row up to the cursor as it went
    std::string typed;                      // typed before it (Turn::typed)
    std::string after;                      // typed since
    uint64_t work_ms = 0, own_work_ms = 0;  // the work told as it went (Activity, TypingAnswers)
};

}  // namespace term
