// A usage limit read from what the agent answered: its own conversation file, where it records a
// limit as its answer, its own continue after the reset and what was sent to it. Where the file
// records answers, the screen only tells whether "continue" may be typed: a new conversation
// started in the tab, a question, the user's text in the input line.
#include <algorithm>

#include "app/followed_conversation.h"
#include "app/tab.h"
#include "app/usage_limit_settle.h"
#include "app/usage_limit_watch.h"
#include "limits/limits.h"
#include "term/clock.h"
#include "term/terminal.h"
#include "utf8_text/utf8_text.h"

namespace app {

namespace {

// A typed continue gone from the input line shows in the file within moments; past this the file
// is taken to miss it, and the screen's word stands.
constexpr std::uint64_t kArrivesWithinMs = 10'000;
// A screen that keeps the continue back (its own continue's footer) is read again this often.
constexpr std::uint64_t kLookEveryMs = 1'000;

// Resets the agent shows to the minute: within it, one is the other.
bool same_reset(std::uint64_t a, std::uint64_t b) { return a && b && (a > b ? a - b : b - a) < kMinuteMs; }

// The reset of a limit as the file has it: the one the agent recorded, else the one it showed,
// read against when the limit came (a time in so long, too). One not after it came would only
// bring the limit again.
std::uint64_t recorded_reset(const Tab& tab, const answers::Event& limit, std::uint64_t came) {
    if (limit.reset_ms) return limit.reset_ms > came ? limit.reset_ms : limits::later(came, kLimitFallbackMs);
    const auto message = limits::limit_message(limit.text);
    return reset_of(tab, message ? message->reset : std::string(), came, came);
}

// The words of the kept limit, as its screen or its file had them.
bool same_words(const Tab& tab, const std::string& lower) {
    const std::string& kept = tab.limit_shown;
    return !kept.empty() && !lower.empty() && (kept.find(lower) != std::string::npos || lower.find(kept) != std::string::npos);
}

// Which entry of the file a limit is: by its place where the file gives one, else by its time.
bool same_entry(const Tab& tab, const answers::Event& limit) {
    if (limit.place + 1 != tab.limit_entry_place) return false;
    return tab.limit_entry_place > 1 || (limit.at_ms ? limit.at_ms : 1) == tab.limit_entry_ms;
}

void take_limit(Tab& tab, const answers::Event& limit, std::uint64_t now, std::vector<std::string>& notes) {
    const bool first = tab.limit_entry_ms == 0;
    tab.limit_entry_ms = limit.at_ms ? limit.at_ms : 1;
    tab.limit_entry_place = limit.place + 1;
    const std::uint64_t came = limit.at_ms ? limit.at_ms : now;
    const std::uint64_t reset = recorded_reset(tab, limit, came);
    const std::string lower = limit_text(utf8_text::to_lower(limit.text));
    // Read first this run: a limit still waiting is the one kept from before (a start, the screen
    // before the file said it), with the reset the agent recorded where it did. One dealt with is
    // known by its reset, or by its words where the file has no reset of its own.
    if (first && tab.limit_waiting) {
        if (limit.reset_ms) tab.limit_reset_ms = reset;
        tab.limit_turn = tab.terminal->last_turn().serial;
        return;
    }
    if (first && tab.continued_reset_ms &&
        (same_reset(reset, tab.continued_reset_ms) || (!limit.reset_ms && same_words(tab, lower))))
        return;
    tab.limit_shown = lower;
    keep_new_limit(tab, reset, came, now, notes);
}

// When the continue falls due: a minute after the reset, later while the agent showed it
// continues by itself, and only once its own output has stopped.
std::uint64_t continue_due_at(const Tab& tab) {
    std::uint64_t due = limits::later(tab.limit_reset_ms, kContinueAfterMs);
    if (own_continue_pending(tab, due)) due = limits::later(tab.limit_reset_ms, kOwnContinueDueMs);
    return std::max(due, quiet_from(tab));
}

}  // namespace

bool answers_recorded(const Tab& tab) {
    if (!tab.answered || !tab.answered->answers || !tab.terminal) return false;
    // Text sent from the tab that never reached the file: the agent writes another conversation
    // (/clear, /new, /resume) or took a command of its own, and its screen tells until the file
    // shows a message sent again or the one it writes is found. An Enter that sends no text since
    // changes nothing.
    return !misses_sent(tab, term::now_ms());
}

void read_answered_limit(Tab& tab, std::uint64_t now, std::vector<std::string>& notes) {
    const answers::Latest& file = *tab.answered;
    Tab::ContinueKeys& keys = tab.continue_keys;
    const bool keys_current = tab.continue_typed_ms && keys.typed_ms == tab.continue_typed_ms;
    if (const answers::Event* limit = current_limit(tab)) {
        if (!same_entry(tab, *limit)) take_limit(tab, *limit, now, notes);
        if (!tab.limit_waiting) return;
        // It went on by itself: its answer tells the rest.
        if (file.own_continue) tab.limit_agent_turn = true;
        // What was sent arrived; no more keys go for the typed continue.
        if (file.sent && keys_current) keys.arrived = true;
        // Gone from the input line but not in the file: the screen's word stands.
        if (keys_current && keys.gone_ms && !keys.arrived && now >= limits::later(keys.gone_ms, kArrivesWithinMs)) {
            settle(tab);
            notes.push_back(continuing(tab));
        }
        return;
    }
    if (!tab.limit_waiting || !file.answer) return;
    // Answered since: the limit is over. Told when the agent went on after the reset, by itself,
    // through the typed continue or the user's message; not for a limit kept from before this run.
    // Its own continue and the answer to it may be read in one go.
    const bool went_on =
        tab.continue_typed_ms || tab.limit_agent_turn || file.own_continue || now >= tab.limit_reset_ms;
    if (tab.limit_entry_ms && went_on) notes.push_back(continuing(tab));
    settle(tab);
}

bool answered_continue_due(const Tab& tab, std::uint64_t now) {
    if (!answers_recorded(tab) || !tab.limit_waiting || tab.continue_typed_ms) return false;
    const answers::Latest& file = *tab.answered;
    // Something went to the agent since its limit: its answer decides.
    if (!current_limit(tab) || file.sent || file.own_continue) return false;
    return now >= continue_due_at(tab) && now >= limits::later(tab.limit_read_ms, kLookEveryMs);
}

std::uint64_t answered_next_look(const Tab& tab, std::uint64_t now) {
    if (!answers_recorded(tab) || !tab.limit_waiting || tab.continue_typed_ms) return 0;
    const std::uint64_t due = continue_due_at(tab);
    return due > now ? due : 0;
}

bool continue_answered_limit(Tab& tab, std::uint64_t now, std::vector<std::string>& notes) {
    tab.limit_read_ms = now;
    const std::string screen = tab.terminal->screen_text();
    // Enter went to the agent since its limit and nothing of it reached the conversation, whose
    // limit is gone from the screen: a conversation started anew (/clear, /new) is never continued.
    if (turn_since(tab) && !limits::limit_message(screen)) {
        if (!tab.limit_missed_ms)
            tab.limit_missed_ms = now;
        else if (now >= limits::later(tab.limit_missed_ms, kMissedForMs))
            settle(tab);
        return false;
    }
    tab.limit_missed_ms = 0;
    return continue_when_free(tab, now, screen, notes);
}

}  // namespace app
