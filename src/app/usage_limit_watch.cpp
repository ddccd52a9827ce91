#include "app/usage_limit_watch.h"

#include <algorithm>

#include "app/save_file.h"
#include "app/usage_limit_settle.h"
#include "app/tab.h"
#include "limits/limits.h"
#include "term/activity.h"
#include "term/clock.h"
#include "term/terminal.h"
#include "term/typing_answers.h"
#include "utf8_text/utf8_text.h"

namespace app {

namespace {

// How long typed text may take to show in the input line; output after that is the agent's own
// (the terminal's own rule for what answers typing).
constexpr std::uint64_t kLandingMs = term::kAnswerMs;
// Work that ends a limit lasts longer than one redraw (which counts as work for its 1.8 s): the
// agent redraws its footer as the reset passes without doing anything.
constexpr std::uint64_t kWorkedMs = 3'000;
// A screen that keeps changing (a busy agent, a draft being typed) is read once a second: a limit
// is noticed soon after it shows, before more output pushes it off the lines read.
constexpr std::uint64_t kReadEveryMs = 1'000;

// The agent took up its own continue: it worked after the reset it showed, without the user's keys.
bool agent_went_on(const Tab& tab) {
    return tab.own_continue_ms && tab.last_input_ms < tab.own_continue_ms && tab.limit_worked_ms > tab.own_continue_ms &&
           tab.limit_worked_ms >= tab.limit_reset_ms;
}

// The kept limit's message showed in the running terminal.
bool seen_in_terminal(const Tab& tab) { return tab.limit_seen && tab.limit_seen->terminal == tab.terminal->serial(); }

// Where the kept limit's message showed in this terminal, on the screen shown now.
const Tab::LimitSeen* seen_here(const Tab& tab, bool alt) {
    return seen_in_terminal(tab) && tab.limit_seen->alt == alt ? &*tab.limit_seen : nullptr;
}

// Something went to the agent since the kept limit came: the user's message, the typed
// "continue", or its own continue. Only an answer to that can be another limit; start-up output,
// repaints and keys not sent are none.
bool sent_since(const Tab& tab) { return turn_since(tab) || tab.limit_agent_turn; }

// A limit message answers what was sent after the kept limit when it stands below that: below the
// line that shows what was sent. Where that does not show (an empty Enter, a menu's choice, a paste
// the agent shows in short): on the main screen, whose lines keep their numbers, below the line
// Enter was pressed on and below where the kept message stood, unless the screen was cleared since
// (all on it is drawn anew then); on the alternate screen, where the agent draws within its rows,
// below where the kept message stood. Where a line stands counts only while the screen was not
// drawn anew whole since (a resize, a clear): the agent then draws its conversation again, the kept
// message wherever it now fits. Otherwise it is the kept one drawn again: a limit missed costs
// less than "continue" typed into a conversation that has none.
bool answers_turn(const Tab& tab, const term::NumberedText& screen, const limits::LimitMessage& message,
                  std::uint64_t line) {
    if (!sent_since(tab)) return false;
    const Tab::LimitSeen* seen = seen_here(tab, screen.alt);
    // In place on the main screen: the answer is not drawn yet.
    if (seen && !screen.alt && line == seen->line) return false;
    const term::Turn& turn = tab.terminal->last_turn();
    const bool turned = turn_since(tab);
    if (turned)
        if (auto sent = limits::sent_line(screen.text, limits::sent_text(turn.text, turn.typed)))
            return *sent < message.line;
    if ((turned && turn.redraws != screen.redraws) || (seen && seen->redraws != screen.redraws)) return false;
    if (screen.alt) return !seen || line > seen->line;
    if (!turned && !seen) return false;
    std::uint64_t below = 0;
    if (turned) {
        if (turn.alt || turn.clears != screen.clears) return false;
        below = turn.line;
    }
    if (seen) {
        if (seen->clears != screen.clears) return false;
        below = std::max(below, seen->line);
    }
    return line > below;
}

}  // namespace

bool turn_since(const Tab& tab) { return tab.terminal->last_turn().serial > tab.limit_turn; }

std::uint64_t quiet_from(const Tab& tab) {
    return limits::later(tab.terminal->last_own_work_ms(), term::kWorkingWindowMs);
}

std::uint64_t reset_of(const Tab& tab, std::string_view phrase, std::uint64_t came, std::uint64_t now) {
    limits::Limit limit = limits::read_shown(phrase, came, now);
    if (!tab.limit_reset_ms)
        return limit.kind == limits::Limit::Kind::At ? limit.at_ms : limits::later(now, kLimitFallbackMs);
    if (limit.kind == limits::Limit::Kind::At && limit.at_ms <= came &&
        limit.at_ms / kMinuteMs == tab.limit_reset_ms / kMinuteMs)
        limit = limits::read_shown(phrase, limits::later(came, kContinueAfterMs + 1'000), now);
    if (limit.kind == limits::Limit::Kind::NoTime || limits::later(limit.at_ms, kMinuteMs) <= came)
        return limits::later(now, kLimitFallbackMs);
    return limit.at_ms;
}

namespace {

// `at` on the terminals' clock (term::now_ms) as a moment on the watch's clock `now`: how long
// ago it was counts.
std::uint64_t on_clock(std::uint64_t at, std::uint64_t now) {
    const std::uint64_t clock = term::now_ms();
    const std::uint64_t ago = clock > at ? clock - at : 0;
    return now > ago ? now - ago : 0;
}

// A look now: when the screen it reads began to be drawn, the first change after the last look.
std::uint64_t look_taken(Tab& tab, std::uint64_t now) {
    tab.limit_read_changes = tab.terminal->screen_changes();
    tab.limit_read_ms = now;
    const std::uint64_t first = tab.terminal->take_first_change_ms();
    return first ? on_clock(first, now) : now;
}

// When a step of the kept limit falls due that no drawing announces: its continue, the agent's
// own continue due, a missed message's second look. Only steps after the last look count: each
// is looked at once. 0: none.
std::uint64_t step_due(const Tab& tab) {
    std::uint64_t due = 0;
    const auto consider = [&](std::uint64_t at) {
        if (at > tab.limit_read_ms && (!due || at < due)) due = at;
    };
    if (!tab.limit_waiting) return 0;
    consider(limits::later(tab.limit_reset_ms, kContinueAfterMs));
    if (tab.own_continue_ms) consider(limits::later(tab.limit_reset_ms, kOwnContinueDueMs));
    if (tab.limit_missed_ms) consider(limits::later(tab.limit_missed_ms, kMissedForMs));
    return due;
}

bool screen_changed(const Tab& tab) { return tab.terminal->screen_changes() != tab.limit_read_changes; }

// Text in the input line drawn faint is the agent's placeholder ("Ask Codex to do anything"), not
// the user's: it goes when something is typed.
bool faint_placeholder(const term::Terminal& terminal, const std::string& text) {
    const std::u32string want = utf8_text::decode(text);
    auto screen = terminal.lock_screen();
    if (!screen || want.empty()) return false;
    for (int r = int(screen->rows()) - 1; r >= 0; --r) {
        term::RowView row = screen->row(std::uint16_t(r));
        std::u32string chars;
        std::vector<bool> faint;
        for (std::uint16_t c = 0; c < row.count; ++c) {
            const term::Cell& cell = row.cells[c];
            if (cell.has(term::kWideRight)) continue;
            char32_t ch = screen->base(cell);
            chars.push_back(ch ? ch : U' ');
            faint.push_back(cell.has(term::kDim));
        }
        size_t at = chars.rfind(want);
        if (at == std::u32string::npos) continue;
        for (size_t i = at; i < at + want.size(); ++i)
            if (!faint[i] && !utf8_text::is_white_space(chars[i])) return false;
        return true;
    }
    return false;
}

}  // namespace

void settle(Tab& tab) {
    tab.continued_reset_ms = tab.limit_reset_ms;
    tab.limit_waiting = false;
    tab.continue_typed_ms = tab.limit_worked_ms = 0;
}

std::string limit_name(const Tab& tab) { return tab.limit_told_as.empty() ? tab.display_title() : tab.limit_told_as; }

std::string continuing(const Tab& tab) { return limit_name(tab) + " is continuing after its usage limit."; }

bool leave_to_user(Tab& tab, std::uint64_t now, std::vector<std::string>& notes, const char* why) {
    settle(tab);
    tab.limit_reset_waits_ms = now;
    tab.asking = true;
    notes.push_back("The usage limit of " + limit_name(tab) + " has reset. " + why);
    return true;
}

bool usage_limit_held(Tab& tab, std::uint64_t now) {
    if (!tab.terminal) return false;
    if (!tab.terminal->program_holds()) {
        // What it showed may still be on screen until the agent has drawn its own again.
        return tab.limit_held_ms && now < limits::later(tab.limit_held_ms, term::kRedrawSettleMs);
    }
    tab.limit_held_ms = now;
    return true;
}

bool usage_limit_look_now(const Tab& tab, std::uint64_t now, bool periodic) {
    if (now < quiet_from(tab)) return false;
    const std::uint64_t due = step_due(tab);
    return periodic || (screen_changed(tab) && now >= limits::later(tab.limit_read_ms, kReadEveryMs)) ||
           (due && now >= due);
}

std::uint64_t usage_limit_next_look(const Tab& tab, std::uint64_t now) {
    std::uint64_t next = step_due(tab);
    if (screen_changed(tab)) {
        const std::uint64_t read = limits::later(tab.limit_read_ms, kReadEveryMs);
        if (!next || read < next) next = read;
    }
    if (next) next = std::max(next, quiet_from(tab));
    return next > now ? next : 0;
}

void usage_limit_passed(Tab& tab, std::uint64_t now) { look_taken(tab, now); }

bool usage_limit_due_while_held(Tab& tab, std::uint64_t now, std::vector<std::string>& notes) {
    if (!tab.limit_waiting || now < limits::later(tab.limit_reset_ms, kContinueAfterMs) ||
        tab.limit_held_told_reset_ms == tab.limit_reset_ms)
        return false;
    tab.limit_held_told_reset_ms = tab.limit_reset_ms;
    notes.push_back("The usage limit of " + limit_name(tab) +
                    " has reset. It will continue once the program it opened is closed.");
    return false;
}

void keep_new_limit(Tab& tab, std::uint64_t reset, std::uint64_t came_on_clock, std::uint64_t now,
                    std::vector<std::string>& notes) {
    tab.limit_turn = tab.terminal->last_turn().serial;
    tab.limit_agent_turn = false;
    tab.limit_waiting = true;
    tab.limit_reset_ms = reset;
    // Only the agent draws its limit: what reads its terminal and started after it, it opened.
    tab.terminal->agent_showed_at(came_on_clock);
    tab.continue_typed_ms = tab.own_continue_ms = tab.limit_worked_ms = 0;
    tab.limit_told_as = tab.display_title();
    notes.push_back(tab.limit_told_as + " hit its usage limit. It will continue " + limits::when(reset, now) + ".");
}

bool watch_usage_limit(Tab& tab, std::uint64_t now, std::vector<std::string>& notes) {
    if (now < quiet_from(tab)) return false;
    // When the limit came: also when this look is late (the agent worked or its terminal was held
    // meanwhile).
    std::uint64_t came = look_taken(tab, now);
    const term::NumberedText shown = tab.terminal->numbered_screen_text();
    const std::string& screen = shown.text;
    // Its own continue taken up: it went to the model, and what shows below the kept limit now
    // answers it. With the footer that said it would gone, it goes on; with a footer again, it
    // was answered with another limit.
    if (tab.limit_waiting && agent_went_on(tab)) {
        tab.limit_agent_turn = true;
        if (!limits::continues_by_itself(screen)) {
            settle(tab);
            notes.push_back(continuing(tab));
        }
    }
    if (auto message = limits::limit_message(screen)) {
        const std::uint64_t line = message->line < shown.numbers.size() ? shown.numbers[message->line] : 0;
        const bool fresh = !tab.limit_reset_ms || answers_turn(tab, shown, *message, line);
        tab.limit_seen = Tab::LimitSeen{tab.terminal->serial(), line, shown.alt, shown.clears, shown.redraws};
        tab.limit_shown = limit_text(message->shown);
        tab.limit_missed_ms = 0;
        if (fresh && tab.resumed) {
            // A conversation taken up draws what it recorded, its old limits too: history, dealt with.
            tab.limit_turn = tab.terminal->last_turn().serial;
            tab.limit_reset_ms = tab.continued_reset_ms = reset_of(tab, message->reset, came, now);
            tab.limit_waiting = false;
        } else if (fresh) {
            // It came after what it answers.
            const term::Turn& turn = tab.terminal->last_turn();
            if (turn_since(tab) && turn.ms) came = std::max(came, on_clock(turn.ms, now));
            const std::uint64_t ago = now > came ? now - came : 0, clock = term::now_ms();
            keep_new_limit(tab, reset_of(tab, message->reset, came, now), clock > ago ? clock - ago : 0, now, notes);
        }
        if (!tab.limit_waiting) return false;
    } else {
        if (!tab.limit_waiting) return false;
        // The other screen than its message's shows another program (an editor opened from the
        // agent) or the agent's own for a while: nothing is told from it, nor typed into it.
        if (seen_in_terminal(tab) && tab.limit_seen->alt != shown.alt) return false;
        // Gone after something was sent, or not there in a start since: a new conversation, or one
        // that went on elsewhere, with no limit to continue. Missed on two looks apart, so that a
        // read between a repaint's clear and its drawing is none.
        if (sent_since(tab) || !seen_in_terminal(tab)) {
            if (!tab.limit_missed_ms)
                tab.limit_missed_ms = now;
            else if (now >= limits::later(tab.limit_missed_ms, kMissedForMs))
                settle(tab);
            return false;
        }
    }
    return continue_when_free(tab, now, screen, notes);
}

bool continue_when_free(Tab& tab, std::uint64_t now, const std::string& screen, std::vector<std::string>& notes) {
    // The agent continues by itself: that is left to it.
    if (limits::continues_by_itself(screen)) {
        tab.own_continue_ms = now;
        return false;
    }
    // A limit seen stays until it is dealt with, also once its message has left the screen with
    // nothing sent (the agent's own automatic continue cancelled takes its footer away).
    if (now < limits::later(tab.limit_reset_ms, kContinueAfterMs)) return false;
    // Its own continue went from the screen without the user's keys (Esc cancels it): the agent
    // takes it up, which shows as work after the reset. Without any, it is given until it was due.
    if (own_continue_pending(tab, now)) return false;

    if (limits::asks_you(screen)) return leave_to_user(tab, now, notes, "It waits for your answer.");
    const std::optional<std::string> line = limits::input_line(screen);
    if (!line) return leave_to_user(tab, now, notes, "It waits for your answer.");
    // The user's unsent text is never added to.
    if (!line->empty() && !faint_placeholder(*tab.terminal, *line))
        return leave_to_user(tab, now, notes, "Your unsent text is still in its input line.");
    // Enter only once the text shows where it belongs: a menu opened meanwhile would take it as a choice.
    type_continue(tab, now);
    return false;
}

bool own_continue_pending(const Tab& tab, std::uint64_t now) {
    return tab.own_continue_ms && tab.last_input_ms < tab.own_continue_ms &&
           now < limits::later(tab.limit_reset_ms, kOwnContinueDueMs);
}

void usage_limit_saw_work(Tab& tab, std::uint64_t now, std::vector<std::string>& notes) {
    // The echo of the user's keys, and what the agent redraws for them (claude after Esc), is not
    // its work: only output that goes on after them is. (What a program it opened shows, and its
    // redraw as that program leaves, the terminal tells as none.)
    const std::uint64_t own_from = std::max(tab.work_started_ms, limits::later(tab.last_input_ms, kLandingMs));
    if (now < own_from) return;
    if (tab.limit_waiting) tab.limit_worked_ms = now;
    if (now < limits::later(own_from, kWorkedMs)) return;
    tab.limit_reset_waits_ms = 0;
    // Where the agent records its answers, they tell what came of its limit.
    if (!tab.limit_waiting || answers_recorded(tab)) return;
    // Work in answer to something sent goes past the limit. With nothing sent, an agent at its
    // limit cannot go on before the reset: output then is a repaint, or a job of its own printing
    // beside the limit. After the reset, work once the limit showed in this terminal is the agent
    // going on by itself, unless its footer still says it will (that footer redraws as the reset
    // passes); the start-up of a resumed conversation, before it shows the limit again, is none.
    if (!sent_since(tab)) {
        if (now < tab.limit_reset_ms || !seen_in_terminal(tab) ||
            limits::continues_by_itself(tab.terminal->screen_text()))
            return;
        tab.limit_agent_turn = true;
    }
    if (tab.continue_typed_ms) {
        // Until then the output may be no more than the typed text, and the keys that send it, shown.
        if (!typed_continue_worked_on(tab, now)) return;
        notes.push_back(continuing(tab));
    } else if (now >= tab.limit_reset_ms) {
        // The agent went on after the reset by itself (or the user told it to).
        notes.push_back(continuing(tab));
    }
    settle(tab);
}

void forget_usage_limit(Tab& tab) {
    tab.limit_waiting = false;
    tab.limit_reset_ms = tab.continued_reset_ms = 0;
    tab.limit_shown.clear();
    tab.limit_told_as.clear();
    tab.continue_typed_ms = tab.own_continue_ms = tab.limit_worked_ms = tab.limit_reset_waits_ms = 0;
    tab.limit_seen.reset();
    tab.limit_turn = tab.limit_missed_ms = tab.limit_held_ms = tab.limit_held_told_reset_ms = 0;
    tab.limit_agent_turn = false;
    tab.limit_entry_ms = tab.limit_entry_place = 0;
}

}  // namespace app
