// "continue" typed into an agent after its usage limit reset, sent with Enter once the agent's input
// has settled, and counted only once the agent took it: its input line no longer holds it, or it
// works on. An Enter the agent took as a line break in its input is taken back and pressed again.
#include <algorithm>
#include <string_view>

#include "app/tab.h"
#include "app/usage_limit_settle.h"
#include "app/usage_limit_watch.h"
#include "limits/limits.h"
#include "term/line_break.h"
#include "term/terminal.h"
#include "term/typing_answers.h"

namespace app {

namespace {
constexpr std::string_view kTyped = "continue";
// How long typed text, or the answer to a key, may take to show (the terminal's own rule for what
// answers typing).
constexpr std::uint64_t kLandingMs = term::kAnswerMs;
// Codex takes an Enter that follows typed text closely as a line break in its input. Measured
// against codex 0.177.3 with "continue" written at once: its text showed 20 to 140 ms after the
// write; Enter up to 104 ms after it showed gave a line break, 110 ms gave either, 150 ms and
// more sent it. Enter waits until the screen has stood still this long after the text showed,
// twice that; claude takes Enter at once and loses only a moment.
constexpr std::uint64_t kSettledMs = 300;
// Enters for one continue at most: the first and two more, after a line break taken back or an
// Enter the agent did not answer.
constexpr int kEnters = 3;

const char* const kNotSent = "The typed continue was not sent; it is still in its input line.";

using term::inner_row;

// Where the typed text stands against the cursor, which the agents keep in their input.
enum class AtCursor {
    Elsewhere,
    After,       // the cursor right after it: it is still in the input
    LineBreak,   // the cursor on the row under it with nothing before it there, more of the input box
                 // drawn below: a line break after it in the input
};

AtCursor typed_at_cursor(const term::Terminal& terminal) {
    auto screen = terminal.lock_screen();
    if (!screen) return AtCursor::Elsewhere;
    const term::CursorPos cursor = screen->cursor();
    const std::string before = term::before_cursor(*screen);
    if (inner_row(before).ends_with(kTyped)) return AtCursor::After;
    if (cursor.row == 0 || !inner_row(before).empty() ||
        !inner_row(screen->live_row_unfaint(std::uint16_t(cursor.row - 1), screen->cols())).ends_with(kTyped))
        return AtCursor::Elsewhere;
    return term::drawn_below_cursor(*screen) ? AtCursor::LineBreak : AtCursor::Elsewhere;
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
    if (changes != keys.changes) {
        keys.changes = changes;
        keys.changed_ms = now;
    }
    const bool settled = now >= limits::later(keys.changed_ms, kSettledMs);
    const std::string screen = tab.terminal->screen_text();
    const std::optional<std::string> line = limits::input_line(screen);
    const bool holds = line && *line == kTyped;

    // Enter once the text shows in the input line, where a menu opened meanwhile would take it as a
    // choice, and the screen has settled. A program the agent opened meanwhile held its terminal:
    // the text shows once it is gone.
    if (!keys.enters) {
        const std::uint64_t typed = std::max(tab.continue_typed_ms, tab.limit_held_ms);
        if (holds) {
            if (settled || now >= limits::later(typed, kLandingMs)) press(tab, "\r", now);
            return false;
        }
        if (!limits::asks_you(screen) && now < limits::later(typed, kLandingMs)) return false;
        return leave_to_user(tab, now, notes, "It waits for your answer.");
    }

    // A key went: judged once the agent answered it and its screen has settled, or once an answer
    // has had time to come. It is still there when the input line holds it with the cursor after
    // it or on a line break under it; anything else is the agent gone on with it.
    const std::uint64_t pressed = std::max(keys.key_ms, tab.limit_held_ms);
    if (!(changes != keys.key_changes && settled) && now < limits::later(pressed, kLandingMs)) return false;
    const AtCursor at = holds ? typed_at_cursor(*tab.terminal) : AtCursor::Elsewhere;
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
