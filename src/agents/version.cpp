// Reading a tool's version from what "--version" prints ("2.0.14 (Claude Code)", "codex-cli 0.46.0").
#include "agents/tools.h"

namespace agents {

namespace {

// Finds a version number in free text: version_in walks maximal runs of digits and dots and
// returns the first that dotted_version accepts, and version_of applies it to what "program
// --version" prints through the login shell.
bool version_char(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// Three or more non-empty numbers joined by single dots, and nothing else.
bool dotted_version(std::string_view run) {
    std::size_t numbers = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = run.find('.', start);
        std::string_view piece =
            run.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // A leading, trailing or doubled dot leaves an empty piece and rejects the whole run:
        // ".2.0" and "1..2.3" fail, while "12.4" fails for having only two numbers.
        if (piece.empty()) return false;
        ++numbers;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return numbers >= 3;
}

}  // namespace

std::optional<std::string> version_in(std::string_view output) {
    std::size_t i = 0;
    while (i < output.size()) {
        if (!version_char(output[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < output.size() && version_char(output[end])) ++end;
        std::string_view run = output.substr(i, end - i);
        if (dotted_version(run)) return std::string(run);
        // Skips the whole rejected run, so none of its tail is tried on its own.
        i = end;
    }
    return std::nullopt;
}

std::optional<std::string> version_of(std::string_view command, std::chrono::milliseconds limit) {
    ShellResult r = shell(program(command) + " --version", limit);
    // A failed or timed-out run gives none, whatever it printed.
    if (!r.ok) return std::nullopt;
    return version_in(r.output);
}

}  // namespace agents
