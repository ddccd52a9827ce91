// "continue" typed into an agent after its usage limit reset: Enter once it shows in the input line.
#include <algorithm>

#include "app/tab.h"
#include "app/usage_limit_settle.h"
#include "app/usage_limit_watch.h"
#include "limits/limits.h"
#include "term/terminal.h"
#include "term/typing_answers.h"

namespace app {

namespace {
// How long typed text may take to show in the input line (the terminal's own rule for what
// answers typing).
constexpr std::uint64_t kLandingMs = term::kAnswerMs;
}  // namespace

bool typed_continue_pending(const Tab& tab) { return tab.limit_waiting && tab.continue_typed_ms; }

bool watch_typed_continue(Tab& tab, std::uint64_t now, std::vector<std::string>& notes) {
    const std::string screen = tab.terminal->screen_text();
    if (limits::input_line(screen) == "continue") {
        tab.terminal->write("\r");
        settle(tab);
        notes.push_back(continuing(tab));
        return false;
    }
    // A program the agent opened meanwhile held its terminal: the typed text shows once it is gone.
    const std::uint64_t typed = std::max(tab.continue_typed_ms, tab.limit_held_ms);
    if (!limits::asks_you(screen) && now < limits::later(typed, kLandingMs)) return false;
    return leave_to_user(tab, now, notes, "It waits for your answer.");
}

}  // namespace app
