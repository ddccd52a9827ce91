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
    // Run by /bin/sh, whatever the login shell, with the program and the tool as $1 and $2, when
    // the login shell finds no program it can run. A file by that name without its execute bit, or
    // a broken link, is there and can't be run, which installing would not mend: only nothing at
    // all isn't installed. \047 is the apostrophe the quotes can't hold.
    constexpr const char* diagnosis =
        "p=$1; w=; set -f; IFS=:; "
        "case $p in */*) l=$p;; *) l=; for d in $PATH; do l=\"$l${d:-.}/$p:\"; done;; esac; "
        "for f in $l; do "
        "if [ -L \"$f\" ] && [ ! -e \"$f\" ]; then t=$(readlink \"$f\" 2>/dev/null); "
        "w=\"$f is a broken link${t:+ to $t}\"; break; fi; "
        "if [ -e \"$f\" ] && [ ! -d \"$f\" ] && [ ! -x \"$f\" ]; then w=\"$f is not executable\"; break; fi; "
        "done; "
        "if [ -n \"$w\" ]; then printf \"\\033[33m%s can\\047t be run: %s.\\n%s\\033[0m\\n\" \"$2\" \"$w\" "
        "\"Settings \u2192 Agents shows how to install it again; then restart this tab.\"; exit 126; fi; "
        "printf \"\\033[33m%s isn\\047t installed on this computer: the command %s was not found.\\n%s\\033[0m\\n\" "
        "\"$2\" \"$p\" \"Settings \u2192 Agents shows how to install it; then restart this tab.\"; exit 127";
    const std::string tool = kind == TabKind::Claude ? "'Claude Code'" : "Codex";
    return "command -v " + *program + " >/dev/null 2>&1 || exec /bin/sh -c '" + diagnosis + "' sh " + *program + " " +
           tool + "; " + line;
}

}  // namespace app
