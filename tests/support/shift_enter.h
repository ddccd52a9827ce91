#pragma once
// The fake agents' Shift+Enter on a real terminal. They read whole lines, and the terminal echoes
// the keys itself: the line ending in Esc is drawn again without it, and the next one begins a row
// below. Keys typed before that redraw land where it writes, so whoever types the next line waits
// for it, as the text under the first one shows only then.
#include <string>
#include <string_view>

#include "term/terminal.h"
#include "utf8_text/utf8_text.h"

namespace testing_support {

// The line `text`, sent on with Shift+Enter, is drawn again on the row above the cursor, which
// waits two columns in on the row below for the next line (past the fake's gutter, if it draws one).
inline bool drawn_above_the_cursor(const term::Terminal& terminal, std::string_view text) {
    auto screen = terminal.lock_screen();
    if (!screen) return false;
    const term::CursorPos cursor = screen->cursor();
    if (cursor.row == 0 || cursor.col < 2) return false;
    const std::string before = screen->live_row_unfaint(cursor.row, cursor.col);
    if (const std::string_view gutter = utf8_text::trim(before); !gutter.empty() && gutter != "▌") return false;
    std::string above = screen->live_row_unfaint(static_cast<std::uint16_t>(cursor.row - 1), screen->cols());
    while (!above.empty() && above.back() == ' ') above.pop_back();
    return above.ends_with(text) && above.find("^[") == std::string::npos;
}

}  // namespace testing_support
