#pragma once
// What the model needs to know of a tab's running terminal, read in one go. The status and the
// shown title are worked out from these facts alone, so they can be tested without a terminal.
#include <cstdint>
#include <optional>
#include <string>

namespace term {
class Terminal;
}

namespace app {

struct TerminalFacts {
    bool ended = false;                // its process exited, or it failed to start
    std::uint64_t last_output_ms = 0;  // 0: nothing written yet
    bool at_shell_prompt = false;      // the foreground program is a plain shell
    std::optional<std::string> title;  // the window title its program set
};

// Reads the facts of a live terminal. Not const: the foreground program is looked up (and cached)
// on the way.
TerminalFacts terminal_facts(term::Terminal& terminal);

}  // namespace app
