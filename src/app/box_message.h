#pragma once
// A message from a tab's message box on its way into codex. Codex takes an Enter that closely
// follows typed text as a line break in its input: the text is typed, Enter waits until it shows
// and the screen has settled, a line break made anyway is taken back and Enter pressed again, and
// the message counts as sent only once it left the input line. Claude takes the text and an Enter
// right behind it, as before.
#include <cstdint>
#include <string>
#include <string_view>

namespace app {

struct Tab;

struct BoxMessage {
    std::string text;            // as typed (control characters taken out)
    std::uint64_t terminal = 0;  // the terminal it was typed into (Terminal::serial); 0: not yet typed
    std::uint64_t typed_ms = 0;  // when it was typed; before that, when the box sent it
    std::uint64_t shown_ms = 0;  // first seen whole in the input line
    std::string at_enter;        // the input line as the first Enter went
    // The keys that went for it: how many Enters, whether the last was a Backspace taking back a line
    // break, when it went and the screen's changes then; the screen's changes as last seen and when.
    int enters = 0;
    bool mending = false;
    std::uint64_t key_ms = 0, key_changes = 0;
    std::uint64_t changes = 0, changed_ms = 0;
};

enum class BoxStep {
    Waits,
    Sent,
    InInput,  // never taken: it stays in the agent's input line
    Untyped,  // the input line, or it there, never showed, or the agent is gone: nothing of it was sent
};

// Whether what the box sends to the tab waits for the agent to take it (codex).
bool box_keys_wait(const Tab& tab);
// One look at the tab's first box message, looked at every 50 ms until it is done. It is typed
// once the agent shows its input line: keys typed while codex starts are lost among the answers
// to its questions to the terminal.
BoxStep step_box_message(Tab& tab, BoxMessage& message, std::uint64_t now_ms);

}  // namespace app
