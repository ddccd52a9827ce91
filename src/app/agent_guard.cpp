#include "app/agent_guard.h"

#include <algorithm>
#include <filesystem>

#include "utf8_text/utf8_text.h"

namespace app {

namespace {

bool program_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("._/+-~").find(c) != std::string_view::npos;
}

// Shells whose syntax the guard below is written in.
bool guard_speaks(const std::string& shell) {
    const std::string name = std::filesystem::path(shell).filename().string();
    for (std::string_view known : {"sh", "bash", "zsh", "dash", "ksh", "mksh", "fish"})
        if (name == known) return true;
    return false;
}

}  // namespace

std::optional<std::string> agent_program(const std::string& line) {
    std::string first(utf8_text::trim(line));
    first = first.substr(0, first.find_first_of(" \t"));
    if (first.empty() || first.front() == '-' || !std::all_of(first.begin(), first.end(), program_char)) return std::nullopt;
    return first;
}

std::string run_if_installed(const std::string& line, TabKind kind, const std::string& shell) {
    auto program = agent_program(line);
    if (kind == TabKind::Shell || !program || !guard_speaks(shell)) return line;
    const std::string tool = kind == TabKind::Claude ? "Claude Code" : "Codex";
    // Printed by /bin/sh whatever the login shell; \047 is the apostrophe the quotes can't hold.
    const std::string message = "\\033[33m" + tool + " isn\\047t installed on this computer: the command " + *program +
                                " was not found.\\n" + "Settings \u2192 Agents shows how to install it; then restart this " +
                                "tab.\\033[0m\\n";
    return "command -v " + *program + " >/dev/null 2>&1 || exec /bin/sh -c 'printf \"" + message + "\"; exit 127'; " +
           line;
}

}  // namespace app
