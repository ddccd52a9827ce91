#pragma once
// Reading text aloud with espeak-ng. The text reaches the synthesizer on its standard input from
// a thread, so a long reply never holds up the frame; the child is reaped when it ends.
#include <optional>
#include <string>
#include <vector>

#include "process/runner.h"

namespace platform {

// The synthesizer's command line: the Hebrew voice when asked, else its default voice.
std::vector<std::string> speech_command(bool hebrew, const std::string& program = "espeak-ng");

// Starts reading; none when the program cannot be started (not reported).
std::optional<process::Detached> speak(const std::string& text, bool hebrew, const std::string& program = "espeak-ng");

}  // namespace platform
