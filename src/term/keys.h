#pragma once
// The bytes an xterm-style terminal sends for key presses.
#include <string>

#include "gui/input.h"

namespace term {

// The sequence for a key press or repeat; empty for releases, for presses with Super held and
// Ctrl not, and for keys that send nothing as keys (printable keys arrive as text). Typed text is
// sent as it is, after an ESC when it was typed with Alt (Meta).
std::string key_sequence(const gui::Event& key, bool app_cursor);

}  // namespace term
