#include "app/tab.h"

#include <locale.h>
#include <wctype.h>

#include "app/usage_limit_watch.h"
#include "utf8_text/utf8_text.h"

namespace app {

TabStatus status_of(const std::optional<TerminalFacts>& facts, bool asking, bool unseen_finish, std::uint64_t now_ms) {
    if (!facts) return TabStatus::NotStarted;
    if (facts->ended) return TabStatus::Ended;
    if (facts->last_output_ms == 0) return TabStatus::Starting;
    // A question on screen wins over whatever the program still draws around it.
    if (asking) return TabStatus::YourMove;
    // Output stamped in the future (a clock set back) counts as just now.
    std::uint64_t since = now_ms > facts->last_output_ms ? now_ms - facts->last_output_ms : 0;
    if (since < kWorkingWindowMs && !facts->at_shell_prompt) return TabStatus::Working;
    if (unseen_finish) return TabStatus::Unseen;
    return TabStatus::Ready;
}

namespace {

bool alphanumeric(char32_t cp) {
    if (cp < 0x80) return (cp >= '0' && cp <= '9') || ((cp | 0x20) >= 'a' && (cp | 0x20) <= 'z');
    // Unicode letters and digits, from the C library's UTF-8 tables (independent of the user's
    // locale).
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return utf8 && iswalnum_l(wint_t(cp), utf8);
}

bool starts_title(char32_t cp) {
    return alphanumeric(cp) || (cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) ||
           (cp >= 0xFE70 && cp <= 0xFEFF);
}

}  // namespace

std::string clean_terminal_title(const std::string& title) {
    std::size_t i = 0;
    while (i < title.size()) {
        std::size_t next = i;
        if (starts_title(utf8_text::next(title, next))) break;
        i = next;
    }
    return std::string(utf8_text::trim(std::string_view(title).substr(i)));
}

std::string shown_title(const std::string& stored, bool custom_title,
                        const std::optional<std::string>& terminal_title) {
    if (custom_title || !terminal_title) return stored;
    // Cleaning drops a leading "/", so a slash command is recognised on the title as set.
    if (utf8_text::trim(*terminal_title).starts_with('/')) return stored;
    std::string cleaned = clean_terminal_title(*terminal_title);
    if (cleaned.empty() || cleaned == "Claude Code") return stored;
    return cleaned;
}

Tab Tab::from_save(const TabSave& saved) {
    Tab t;
    static_cast<TabSave&>(t) = saved;
    // A shell has no usage limit, whatever an older or hand-edited file says.
    if (t.kind == TabKind::Shell) forget_usage_limit(t);
    return t;
}

bool Tab::subagents_known() const {
    if (kind != TabKind::Claude || !session_id) return true;
    return subagents_read_for == session_id;
}

std::optional<TerminalFacts> Tab::facts() const {
    if (!terminal) return std::nullopt;
    return terminal_facts(*terminal);
}

TabStatus Tab::status(std::uint64_t now_ms) const { return status_of(facts(), asking, unseen_finish, now_ms); }

std::string Tab::display_title() const {
    if (custom_title || !terminal) return title;
    return shown_title(title, custom_title, facts()->title);
}

}  // namespace app
