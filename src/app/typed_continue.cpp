// "continue" typed into an agent after its usage limit reset, into an input that holds nothing
// (line breaks alone are taken back first), sent with Enter once the agent's input has settled, and
// counted only once the agent took it: its input line no longer holds it, or it works on. An Enter
// the agent took as a line break in its input is taken back and pressed again.
#include <algorithm>
#include <string_view>

#include "app/enter_after_text.h"
#include "app/tab.h"
#include "app/usage_limit_settle.h"
#include "app/usage_limit_watch.h"
#include "limits/limits.h"
#include "term/line_break.h"
#include "term/terminal.h"

namespace app {

namespace {
constexpr std::string_view kTyped = "continue";
const char* const kNotSent = "The typed continue was not sent; it is still in its input line.";

// A busy agent shows the typed text only seconds later: codex 0.177.3 resuming a conversation while
// it starts its server anew showed it 4 s after it went, and took it. Until then nothing is left to
// the user (the terminal's bound for a key a busy machine answers late).
constexpr std::uint64_t kTextShowsWithinMs = term::kLineBreakShowsWithinMs;
using term::inner_row;

// The input's rows read, at most, to find its prompt row above the cursor.
constexpr int kInputRows = 6;

// Line breaks the agent's input holds with nothing typed: the cursor on an empty row under an empty
// prompt row, only empty rows between, more of the input box drawn below. Codex takes an Enter that
// reaches it as it starts (its terminal still turns CR into LF) as one. Text typed now would go
// under them, where it no longer reads as what the input holds, and would be sent with them.
int held_line_breaks(const term::Terminal& terminal) {
    auto screen = terminal.lock_screen();
    if (!screen) return 0;
    const term::CursorPos cursor = screen->cursor();
    const auto row = [&](int r) {
        return std::string(inner_row(screen->live_row_unfaint(std::uint16_t(r), screen->cols())));
    };
    if (!row(cursor.row).empty()) return 0;
    for (int r = cursor.row - 1, breaks = 1; r >= 0 && breaks <= kInputRows; --r, ++breaks) {
        const std::string text = row(r);
        if (text.empty()) continue;
        if (limits::input_line(text) != std::string()) return 0;
        for (int below = cursor.row + 1; below < screen->rows(); ++below)
            if (!row(below).empty()) return breaks;
        return 0;
    }
    return 0;
}

void press(Tab& tab, std::string_view key, std::uint64_t now) {
    Tab::ContinueKeys& keys = tab.continue_keys;
    tab.terminal->write(key);
    keys.mending = key == "\x7f";
    if (!keys.mending) ++keys.enters;
    keys.key_ms = now;
    keys.key_changes = keys.changes;
}
}  // namespace

void type_continue(Tab& tab, std::uint64_t now) {
    for (int breaks = held_line_breaks(*tab.terminal); breaks > 0; --breaks) tab.terminal->write("\x7f");
    tab.terminal->write(kTyped);
    tab.continue_typed_ms = now;
}

bool typed_continue_pending(const Tab& tab) { return tab.limit_waiting && tab.continue_typed_ms; }

namespace {
// Where the agent records its answers, its file tells the rest once the text has gone.
bool handed_over(const Tab& tab) {
    const Tab::ContinueKeys& keys = tab.continue_keys;
    return keys.typed_ms == tab.continue_typed_ms && (keys.gone_ms || keys.arrived);
}
}  // namespace

bool continue_keys_pending(const Tab& tab) { return typed_continue_pending(tab) && !handed_over(tab); }

bool typed_continue_worked_on(const Tab& tab, std::uint64_t now) {
    const Tab::ContinueKeys& keys = tab.continue_keys;
    return keys.typed_ms == tab.continue_typed_ms && keys.enters && now >= limits::later(keys.key_ms, kLandingMs);
}

bool watch_typed_continue(Tab& tab, std::uint64_t now, std::vector<std::string>& notes) {
    if (handed_over(tab)) return false;
    Tab::ContinueKeys& keys = tab.continue_keys;
    const std::uint64_t changes = tab.terminal->screen_changes();
    if (keys.typed_ms != tab.continue_typed_ms)
        keys = {.typed_ms = tab.continue_typed_ms, .changes = changes, .changed_ms = now};
    const bool settled = screen_settled(changes, keys.changes, keys.changed_ms, now);
    const std::string screen = tab.terminal->screen_text();
    const std::optional<std::string> line = limits::input_line(screen);
    const bool holds = line && *line == kTyped;

    // Enter once the text shows in the input line, where a menu opened meanwhile would take it as a
    // choice, and the screen has settled. A program the agent opened meanwhile held its terminal:
    // the text shows once it is gone.
    if (!keys.enters) {
        const std::uint64_t typed = std::max(tab.continue_typed_ms, tab.limit_held_ms);
        if (holds) {
            if (!keys.shown_ms) keys.shown_ms = now;
            // A screen that never settles gets its Enter a while after the text showed, and no
            // sooner: a busy agent takes keys that come close behind late text as a line break.
            if (settled || now >= limits::later(std::max(typed, keys.shown_ms), kLandingMs)) press(tab, "\r", now);
            return false;
        }
        if (!limits::asks_you(screen) && now < limits::later(typed, kTextShowsWithinMs)) return false;
        return leave_to_user(tab, now, notes, "It waits for your answer.");
    }

    // A key went: judged once the agent answered it and its screen has settled, or once an answer
    // has had time to come. It is still there when the input line holds it with the cursor after
    // it or on a line break under it; anything else is the agent gone on with it.
    const std::uint64_t pressed = std::max(keys.key_ms, tab.limit_held_ms);
    if (!(changes != keys.key_changes && settled) && now < limits::later(pressed, kLandingMs)) return false;
    const AtCursor at = holds ? typed_at_cursor(*tab.terminal, kTyped) : AtCursor::Elsewhere;
    if (at == AtCursor::Elsewhere) {
        // Counted once the conversation shows it arrived, where it records what was sent.
        if (answers_recorded(tab)) {
            keys.gone_ms = now;
            return false;
        }
        settle(tab);
        notes.push_back(continuing(tab));
        return false;
    }
    if (at == AtCursor::LineBreak) {
        if (keys.mending) return leave_to_user(tab, now, notes, kNotSent);
        press(tab, "\x7f", now);
        return false;
    }
    if (keys.enters >= kEnters) return leave_to_user(tab, now, notes, kNotSent);
    press(tab, "\r", now);
    return false;
}

}  // namespace app
