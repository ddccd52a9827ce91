#include "app/followed_conversation.h"

#include "limits/limits.h"
#include "term/terminal.h"

namespace app {

namespace {
// A message sent shows in the agent's file within a moment (claude writes it with its answer's
// first part); one not there by then did not go to this conversation. Entries are stamped a little
// before they are written.
constexpr std::uint64_t kRecordedWithinMs = 10'000;
constexpr std::uint64_t kClockSlackMs = 2'000;

// The last message sent from the tab, with its text; none for an Enter that sent no text.
std::optional<Tab::Unrecorded> last_sent(const Tab& tab) {
    if (!tab.terminal) return std::nullopt;
    const term::Turn& turn = tab.terminal->last_turn();
    if (!turn.ms) return std::nullopt;
    std::string text = limits::sent_text(turn.text, turn.typed);
    if (text.empty()) return std::nullopt;
    return Tab::Unrecorded{turn.serial, turn.ms, std::move(text)};
}
}  // namespace

std::string followed_id(const Tab& tab) {
    if (tab.conversation) return *tab.conversation;
    return tab.session_id.value_or(std::string());
}

bool records_sent(const answers::Latest& file, std::uint64_t sent_ms) {
    if (limits::later(file.last_sent_ms, kClockSlackMs) >= sent_ms) return true;
    return file.from_middle && (!file.first_ms || limits::later(file.first_ms, kClockSlackMs) >= sent_ms);
}

bool misses_sent(const Tab& tab, std::uint64_t now) {
    if (!tab.answered || !tab.terminal) return false;
    const std::uint64_t serial = tab.terminal->last_turn().serial;
    if (tab.unrecorded && tab.unrecorded->serial <= serial) return true;
    if (serial == tab.turn_judged) return false;
    const std::optional<Tab::Unrecorded> sent = last_sent(tab);
    return sent && now >= limits::later(sent->ms, kRecordedWithinMs) && !records_sent(*tab.answered, sent->ms);
}

void judge_sent(Tab& tab, std::uint64_t now) {
    if (!tab.answered || !tab.terminal) return;
    const std::uint64_t serial = tab.terminal->last_turn().serial;
    // An Enter the agent took as a line break is no message after all (term::Terminal::last_turn).
    if (tab.unrecorded && (tab.unrecorded->serial > serial || records_sent(*tab.answered, tab.unrecorded->ms)))
        tab.unrecorded.reset();
    if (serial == tab.turn_judged) return;
    const std::optional<Tab::Unrecorded> sent = last_sent(tab);
    if (!sent) {
        tab.turn_judged = serial;
        return;
    }
    if (records_sent(*tab.answered, sent->ms)) {
        tab.turn_judged = serial;
        tab.unrecorded.reset();
        return;
    }
    if (now < limits::later(sent->ms, kRecordedWithinMs)) return;
    tab.turn_judged = serial;
    tab.unrecorded = sent;
}

std::optional<Tab::Unrecorded> message_to_find(const Tab& tab) {
    if (!tab.answered || !tab.terminal) return std::nullopt;
    if (tab.terminal->last_turn().serial != tab.turn_judged)
        if (auto sent = last_sent(tab); sent && !records_sent(*tab.answered, sent->ms)) return sent;
    return tab.unrecorded;
}

void follow_conversation(Tab& tab, const std::string& id) {
    if (id == tab.session_id)
        tab.conversation.reset();
    else
        tab.conversation = id;
    tab.unrecorded.reset();
    if (tab.terminal) tab.turn_judged = tab.terminal->last_turn().serial;
    tab.answered.reset();
    tab.limit_entry_ms = tab.limit_entry_place = 0;
}

}  // namespace app
