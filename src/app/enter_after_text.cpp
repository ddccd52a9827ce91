/*
 * Judges whether text typed into an agent's input has shown and settled, and where it stands
 * against the cursor. screen_settled tracks the screen's change counter over time, and
 * typed_at_cursor reads the locked screen to tell text still in the input from a line break after
 * it.
 */
#include "app/enter_after_text.h"

#include "limits/limits.h"
#include "term/line_break.h"
#include "term/terminal.h"

namespace app {

namespace {
// A row up to where its text ends holds the typed text, or the last part of it wrapped there.
bool ends_typed(std::string_view row, std::string_view typed) {
    // inner_row trims the row down to where its text ends; "> continue" ends with "continue", and
    // a wrapped tail "nue" is itself the end of "continue", so both count.
    row = term::inner_row(row);
    return !row.empty() && (row.ends_with(typed) || typed.ends_with(row));
}
}  // namespace

// Any new change count restarts the clock: changes at 1000 ms make the screen settled from 1300 ms
// on, unless another change comes first.
bool screen_settled(std::uint64_t changes_now, std::uint64_t& changes, std::uint64_t& changed_ms, std::uint64_t now) {
    if (changes_now != changes) {
        changes = changes_now;
        changed_ms = now;
    }
    return now >= limits::later(changed_ms, kSettledMs);
}

AtCursor typed_at_cursor(const term::Terminal& terminal, std::string_view typed) {
    auto screen = terminal.lock_screen();
    if (!screen || typed.empty()) return AtCursor::Elsewhere;
    const term::CursorPos cursor = screen->cursor();
    const std::string before = term::before_cursor(*screen);
    if (ends_typed(before, typed)) return AtCursor::After;
    // Row 0 has no row above it to hold the text, and text before the cursor on its own row means
    // the Enter did not give a fresh empty line.
    if (cursor.row == 0 || !term::inner_row(before).empty() ||
        !ends_typed(screen->live_row_unfaint(std::uint16_t(cursor.row - 1), screen->cols()), typed))
        return AtCursor::Elsewhere;
    return term::drawn_below_cursor(*screen) ? AtCursor::LineBreak : AtCursor::Elsewhere;
}

}  // namespace app
