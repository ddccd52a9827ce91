/*
 * Builds the synthesizer's command line and starts it detached, with the text as its input; for
 * example, Hebrew gives {program, "-v", "he", "--stdin"}.
 */
#include "platform/speech.h"

namespace platform {

std::vector<std::string> speech_command(bool hebrew, const std::string& program) {
    std::vector<std::string> argv{program};
    if (hebrew) argv.insert(argv.end(), {"-v", "he"});
    argv.push_back("--stdin");
    return argv;
}

std::optional<process::Detached> speak(const std::string& text, bool hebrew, const std::string& program) {
    process::Command command(speech_command(hebrew, program));
    command.input = text;
    return process::start_detached(command);
}

}  // namespace platform
