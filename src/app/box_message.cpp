#include "app/box_message.h"

#include <optional>

#include "app/enter_after_text.h"
#include "app/quillmesh.h"
#include "app/tab.h"
#include "limits/limits.h"
#include "term/paste.h"
#include "term/terminal.h"
#include "utf8_text/utf8_text.h"

namespace app {

namespace {

// Codex reads no key until it has started: 15 s at its first start in a new home, the keys typed
// meanwhile shown once it has.
constexpr std::uint64_t kShowsWithinMs = 30'000;
// How much of the text's end must show at the end of the input line: a long one is cut there.
constexpr std::size_t kTailShown = 40;

// Text without its white space: the agents wrap a long line where its spaces are.
std::u32string squeezed(std::string_view text) {
    std::u32string out;
    for (char32_t c : utf8_text::decode(text))
        if (!utf8_text::is_white_space(c)) out.push_back(c);
    return out;
}

// The input line shows the whole message: it ends with the message's end, or with the mark codex
// puts for a long burst of keys or a paste ("[Pasted Content 1159 chars]"), drawn once it has all.
bool shows(const std::optional<std::string>& line, std::string_view text) {
    if (!line) return false;
    const std::u32string shown = squeezed(*line);
    std::u32string tail = squeezed(text);
    if (tail.size() > kTailShown) tail.erase(0, tail.size() - kTailShown);
    if (!tail.empty() && shown.ends_with(tail)) return true;
    return shown.rfind(U"[Pasted") != std::u32string::npos && shown.ends_with(U"chars]");
}

std::string_view last_line(std::string_view text) {
    const std::size_t at = text.rfind('\n');
    return utf8_text::trim(at == std::string_view::npos ? text : text.substr(at + 1));
}

BoxStep press(Tab& tab, BoxMessage& message, std::string_view key, std::uint64_t now) {
    // Once the agent has ended, its tab's shell would run the text.
    if (!tab.terminal->command_in_foreground()) return BoxStep::Untyped;
    tab.terminal->write(key);
    message.mending = key == "\x7f";
    if (!message.mending) ++message.enters;
    message.key_ms = now;
    message.key_changes = message.changes;
    return BoxStep::Waits;
}

}  // namespace

bool box_keys_wait(const Tab& tab) { return tab.kind == TabKind::Codex; }

BoxStep step_box_message(Tab& tab, BoxMessage& message, std::uint64_t now) {
    if (!tab.terminal || (message.terminal && tab.terminal->serial() != message.terminal)) return BoxStep::Untyped;
    const std::uint64_t changes = tab.terminal->screen_changes();
    const bool settled = screen_settled(changes, message.changes, message.changed_ms, now);
    const std::string screen = tab.terminal->screen_text();
    const std::optional<std::string> line = limits::input_line(screen);

    if (!message.terminal) {
        if (!line) return now >= limits::later(message.typed_ms, kShowsWithinMs) ? BoxStep::Untyped : BoxStep::Waits;
        message.text = term::sanitize_pasted(message.text);
        message.terminal = tab.terminal->serial();
        message.typed_ms = now;
        tab.terminal->type_message(message.text);
        return BoxStep::Waits;
    }

    // Enter once the text shows in the input line, where a menu opened meanwhile would take it as a
    // choice, and the screen has settled; with an agent at work, whose screen goes on changing, once
    // the text has shown as long.
    if (!message.enters) {
        if (shows(line, message.text)) {
            if (!message.shown_ms) message.shown_ms = now;
            if (settled || now >= limits::later(message.shown_ms, kSettledMs)) {
                message.at_enter = *line;
                return press(tab, message, "\r", now);
            }
            return BoxStep::Waits;
        }
        const bool asked = limits::asks_you(screen) && now >= limits::later(message.typed_ms, kLandingMs);
        return asked || now >= limits::later(message.typed_ms, kShowsWithinMs) ? BoxStep::Untyped : BoxStep::Waits;
    }

    // A key went: judged once the agent answered it and its screen has settled, or once an answer
    // has had time to come. The input line as it was at Enter is the message still there: a line
    // break after it is taken back, else Enter goes again.
    if (!(changes != message.key_changes && settled) && now < limits::later(message.key_ms, kLandingMs))
        return BoxStep::Waits;
    if (!line || squeezed(*line) != squeezed(message.at_enter)) return BoxStep::Sent;
    if (typed_at_cursor(*tab.terminal, last_line(message.at_enter)) == AtCursor::LineBreak)
        return message.mending ? BoxStep::InInput : press(tab, message, "\x7f", now);
    if (message.enters >= kEnters) return BoxStep::InInput;
    return press(tab, message, "\r", now);
}

void Quillmesh::send_box_messages(std::uint64_t now) {
    bool waiting = false;
    for (Project& project : projects) {
        for (Tab& tab : project.tabs) {
            if (tab.box_messages.empty()) continue;
            const BoxStep step = step_box_message(tab, tab.box_messages.front(), now);
            if (step == BoxStep::Waits) {
                waiting = true;
                continue;
            }
            if (step == BoxStep::Sent) {
                tab.box_messages.erase(tab.box_messages.begin());
                if (tab.box_messages.empty()) continue;
                tab.box_messages.front().typed_ms = now;  // its wait for the input line starts now
                waiting = true;
                continue;
            }
            // Not sent: told, and its text (where it is not left in the agent's input line) and what
            // waited behind it go back into the box, before what was written there since.
            const bool in_input = step == BoxStep::InInput;
            std::string kept;
            for (std::size_t i = in_input ? 1 : 0; i < tab.box_messages.size(); ++i)
                kept += (kept.empty() ? "" : "\n") + tab.box_messages[i].text;
            tab.box_messages.clear();
            std::string word = "The message to " + tab.display_title() + " was not sent; it is ";
            word += in_input ? "still in its input line." : "back in the message box.";
            if (in_input && !kept.empty()) word += " What followed it is back in the message box.";
            if (!kept.empty()) {
                const std::string written = tab.message.utf8();
                tab.message.set_text(written.empty() ? kept : kept + "\n" + written);
            }
            show_notice(std::move(word));
            if (repaint_) repaint_->request();
        }
    }
    if (waiting && repaint_) repaint_->wake_after(kLandingLookMs);
}

}  // namespace app
