#include "app/followed_conversation.h"

#include "limits/limits.h"
#include "term/terminal.h"
#include "utf8_text/utf8_text.h"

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

// "/resume", with an id or alone (the agent's picker).
bool resumes(const std::vector<std::string_view>& words) { return !words.empty() && words[0] == "/resume"; }

// The id of "/resume <id>"; none for anything else.
std::optional<std::string> resume_id(std::string_view text) {
    const auto words = utf8_text::split_white_space(text);
    if (words.size() != 2 || !resumes(words)) return std::nullopt;
    return std::string(words[1]);
}

// The followed file took the agent's entries since `ms`: the agent works on there.
bool writes_since(const answers::Latest& file, std::uint64_t ms) { return file.last_entry_ms >= ms; }

}  // namespace

std::string followed_id(const Tab& tab) {
    if (tab.conversation) return *tab.conversation;
    return tab.session_id.value_or(std::string());
}

bool records_sent(const answers::Latest& file, std::uint64_t sent_ms) {
    if (limits::later(file.last_sent_ms, kClockSlackMs) >= sent_ms) return true;
    return file.from_middle && file.first_ms && limits::later(file.first_ms, kClockSlackMs) >= sent_ms;
}

bool misses_sent(const Tab& tab, std::uint64_t now) {
    if (!tab.answered || !tab.terminal) return false;
    const std::uint64_t serial = tab.terminal->last_turn().serial;
    if (tab.unrecorded && tab.unrecorded->serial <= serial) return true;
    if (serial == tab.turn_judged) return false;
    const std::optional<Tab::Unrecorded> sent = last_sent(tab);
    return sent && now >= limits::later(sent->ms, kRecordedWithinMs) && !records_sent(*tab.answered, sent->ms) &&
           !writes_since(*tab.answered, sent->ms);
}

void judge_sent(Tab& tab, std::uint64_t now) {
    if (!tab.answered || !tab.terminal) return;
    const answers::Latest& file = *tab.answered;
    const std::uint64_t serial = tab.terminal->last_turn().serial;
    // An Enter the agent took as a line break is no message after all (term::Terminal::last_turn).
    if (tab.unrecorded && (tab.unrecorded->serial > serial || records_sent(file, tab.unrecorded->ms)))
        tab.unrecorded.reset();
    if (serial == tab.turn_judged) return;
    const std::optional<Tab::Unrecorded> sent = last_sent(tab);
    if (!sent) {
        tab.turn_judged = serial;
        return;
    }
    if (auto id = resume_id(sent->text)) tab.resume_typed = *id;
    if (records_sent(file, sent->ms)) {
        tab.turn_judged = serial;
        tab.unrecorded.reset();
        // Recorded here: the agent took up no other conversation.
        if (!resume_id(sent->text)) tab.resume_typed.clear();
        return;
    }
    if (now < limits::later(sent->ms, kRecordedWithinMs) || writes_since(file, sent->ms)) return;
    tab.turn_judged = serial;
    tab.unrecorded = sent;
}

std::optional<Tab::Unrecorded> message_to_find(const Tab& tab) {
    if (!tab.answered || !tab.terminal) return std::nullopt;
    std::optional<Tab::Unrecorded> message = tab.unrecorded;
    if (tab.terminal->last_turn().serial != tab.turn_judged)
        if (auto sent = last_sent(tab); sent && !records_sent(*tab.answered, sent->ms)) message = sent;
    if (message && resume_id(message->text)) return std::nullopt;
    return message;
}

bool surely_went(const Tab& tab, const Tab::Unrecorded& message) {
    if (message.text.starts_with('/') || !tab.resume_typed.empty()) return true;
    return tab.answered && tab.unrecorded && tab.unrecorded->serial == message.serial &&
           !writes_since(*tab.answered, message.ms);
}

void follow_conversation(Tab& tab, const std::string& id, std::uint64_t since_ms) {
    if (id == tab.session_id)
        tab.conversation.reset();
    else
        tab.conversation = id;
    tab.unrecorded.reset();
    tab.resume_typed.clear();
    if (tab.terminal) tab.turn_judged = tab.terminal->last_turn().serial;
    tab.answered.reset();
    tab.limit_entry_ms = tab.limit_entry_place = 0;
    tab.followed_since_ms = since_ms;
}

void follow_bound_conversation(Tab& tab) {
    tab.resumed = false;
    tab.conversation.reset();
    tab.unrecorded.reset();
    tab.resume_typed.clear();
    tab.turn_judged = 0;
    tab.answered.reset();
    tab.limit_entry_ms = tab.limit_entry_place = 0;
    tab.followed_since_ms = 0;
}

void note_resume(Tab& tab) {
    if (!tab.terminal || tab.terminal->last_turn().serial == tab.turn_noted) return;
    tab.turn_noted = tab.terminal->last_turn().serial;
    const std::optional<Tab::Unrecorded> sent = last_sent(tab);
    // A choice in its picker, or an empty Enter, goes on with what "/resume" began.
    if (!sent) return;
    tab.resumed = resumes(utf8_text::split_white_space(sent->text));
}

const answers::Event* current_limit(const Tab& tab) {
    if (!tab.answered || !tab.answered->limit) return nullptr;
    const answers::Event& limit = *tab.answered->limit;
    if (tab.followed_since_ms && limit.at_ms && limits::later(limit.at_ms, kClockSlackMs) < tab.followed_since_ms)
        return nullptr;
    return &limit;
}

}  // namespace app
