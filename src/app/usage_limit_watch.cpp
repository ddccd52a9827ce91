#include "app/usage_limit_watch.h"

#include "app/tab.h"
#include "limits/limits.h"
#include "term/terminal.h"

namespace app {

namespace {

constexpr std::uint64_t kLimitFallbackMs = 3'600'000;
constexpr std::uint64_t kContinueAfterMs = 60'000;
// How long typed text may take to show in the input line; output after that is the agent's own.
constexpr std::uint64_t kLandingMs = 3'000;
// Work that ends a limit lasts longer than one redraw (which counts as work for its 1.8 s): the
// agent redraws its footer as the reset passes without doing anything.
constexpr std::uint64_t kWorkedMs = 3'000;

// The reset a limit message names. A message already read keeps the moment accepted then: read
// again, a time of day a minute past would move to tomorrow and "in 2 hours" would move on.
std::uint64_t reset_of(const Tab& tab, const limits::LimitMessage& message, std::uint64_t now) {
    bool same = message.shown == tab.limit_shown;
    if (same && tab.limit_waiting) return tab.limit_reset_ms;
    limits::Limit limit = limits::read(message.reset, now);
    if (limit.kind == limits::Limit::Kind::At) {
        // The reset known already, in other words (the agent swapped its footer for the message
        // above it): read as of that reset, a time of day now past would move to tomorrow.
        bool known = tab.limit_reset_ms &&
                     limits::read(message.reset, tab.limit_reset_ms) == limits::Limit::at(tab.limit_reset_ms);
        return same || known ? tab.limit_reset_ms : limit.at_ms;
    }
    // No time given: an hour from the first sighting; once continued, the next wait starts now.
    return tab.limit_waiting ? tab.limit_reset_ms : now + kLimitFallbackMs;
}

// This reset is dealt with: continued, or left to the user.
void settle(Tab& tab) {
    tab.continued_reset_ms = tab.limit_reset_ms;
    tab.limit_waiting = false;
    tab.continue_typed_ms = 0;
}

std::string continuing(const Tab& tab) { return tab.display_title() + " is continuing after its usage limit."; }

}  // namespace

bool watch_usage_limit(Tab& tab, std::uint64_t now, std::vector<std::string>& notes) {
    const std::string screen = tab.terminal->screen_text();
    if (auto message = limits::limit_message(screen)) {
        std::uint64_t reset = reset_of(tab, *message, now);
        tab.limit_shown = message->shown;
        if (reset == tab.continued_reset_ms) return false;
        if (!tab.limit_waiting || reset != tab.limit_reset_ms) {
            tab.limit_waiting = true;
            tab.limit_reset_ms = reset;
            tab.continue_typed_ms = 0;
            notes.push_back(tab.display_title() + " hit its usage limit. It will continue " + limits::when(reset, now) +
                            ".");
        }
    } else if (!tab.limit_waiting) {
        tab.limit_shown.clear();
        return false;
    }
    // A limit seen stays until it is dealt with, also once its message has left the screen (the
    // agent's own automatic continue cancelled takes its footer away).
    if (now < tab.limit_reset_ms + kContinueAfterMs) return false;

    const bool menu = limits::asks_you(screen);
    const std::optional<std::string> line = limits::input_line(screen);
    if (tab.continue_typed_ms) {
        if (line == "continue") {
            tab.terminal->write("\r");
            settle(tab);
            notes.push_back(continuing(tab));
            return false;
        }
        if (!menu && now < tab.continue_typed_ms + kLandingMs) return false;
    } else if (!menu && line) {
        // Enter only once the text shows where it belongs: a menu opened meanwhile would take it as a choice.
        tab.terminal->write("continue");
        tab.continue_typed_ms = now;
        return false;
    }
    settle(tab);
    tab.limit_reset_waits_ms = now;
    tab.asking = true;
    notes.push_back("The usage limit of " + tab.display_title() + " has reset. It waits for your answer.");
    return true;
}

void usage_limit_saw_work(Tab& tab, std::uint64_t now, std::vector<std::string>& notes) {
    if (now < tab.work_started_ms + kWorkedMs) return;
    tab.limit_reset_waits_ms = 0;
    if (!tab.limit_waiting) return;
    if (tab.continue_typed_ms) {
        // Before this the output may be no more than the typed text shown.
        if (now < tab.continue_typed_ms + kLandingMs) return;
        notes.push_back(continuing(tab));
    }
    settle(tab);
}

}  // namespace app
