/*
 * Works out how a terminal's child starts: the shell to run, its arguments, and an environment.
 * The environment drops agent-session variables, sets the terminal identity and picks a UTF-8
 * locale. The locale test comes in as a LocaleCheck, so terminal_environment can be checked
 * without loading locales; utf8_locale_installed is the real test.
 */
#include "term/child_setup.h"

#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "utf8_text/utf8_text.h"

namespace term {

namespace {

// The text must be non-null, non-empty and already valid UTF-8 (to_valid leaves it unchanged);
// anything else falls through to the next choice.
bool usable(const char* text) { return text && *text && utf8_text::to_valid(text) == text; }

bool names_agent_variable(std::string_view name) {
    // Variables of an agent session this program itself may run inside; a child must not
    // think it is nested in one.
    if (utf8_text::to_valid(name) != name) return false;
    return name.starts_with("CLAUDE_CODE_") || name == "CLAUDE_AGENT_SDK_VERSION" || name == "CLAUDE_EFFORT" ||
           name == "CLAUDECODE" || name == "CLAUDE_PID";
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return out;
}

// Each quote becomes '\'' (close, escaped quote, reopen), so it's gives 'it'\''s' and the shell
// reads the text back unchanged.
std::string single_quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

std::string login_shell(const char* shell_variable, const char* passwd_shell) {
    if (usable(shell_variable)) return shell_variable;
    if (usable(passwd_shell)) return passwd_shell;
    return "/bin/sh";
}

std::string login_shell() {
    const passwd* pw = getpwuid(getuid());
    return login_shell(getenv("SHELL"), pw ? pw->pw_shell : nullptr);
}

std::vector<std::string> shell_arguments(const std::string& shell, const std::string& command) {
    std::vector<std::string> argv{shell, "-l", "-i"};
    // A command of only blanks counts as none, and the shell starts interactive with no -c.
    if (!std::string(utf8_text::trim(command)).empty()) {
        argv.push_back("-c");
        argv.push_back(command + "; exec " + single_quoted(shell) + " -l -i");
    }
    return argv;
}

bool utf8_locale_installed(std::string_view name) {
    std::string n(name);
    locale_t loc = newlocale(LC_CTYPE_MASK, n.c_str(), nullptr);
    if (!loc) return false;
    // Only a codeset named exactly UTF-8 passes.
    bool utf8 = std::strcmp(nl_langinfo_l(CODESET, loc), "UTF-8") == 0;
    freelocale(loc);
    return utf8;
}

process::Environment terminal_environment(const std::vector<std::string>& inherited, const LocaleCheck& installed) {
    process::Environment env;
    for (const char* name : {"CLAUDECODE", "CLAUDE_CODE_ENTRYPOINT", "CLAUDE_CODE_SSE_PORT", "CLAUDE_AGENT_SDK_VERSION",
                             "VSCODE_INJECTION", "TERM_PROGRAM_VERSION"})
        env.unset(name);
    env.unset_if(names_agent_variable);
    env.set("TERM", "xterm-256color");
    env.set("COLORTERM", "truecolor");
    env.set("TERM_PROGRAM", "Quillmesh");

    std::string lang(process::variable(inherited, "LANG").value_or(""));
    // The name must contain UTF-8 in any letter case, so en_US.utf-8 passes but en_US.utf8 does
    // not; it must also be installed.
    bool lang_ok = upper(lang).find("UTF-8") != std::string::npos && installed(lang);
    std::string locale = lang_ok ? lang : installed("en_US.UTF-8") ? "en_US.UTF-8" : "C.UTF-8";
    env.set("LANG", locale);
    env.set("LC_CTYPE", locale);
    // An inherited LC_ALL overrides both; keep it only when it is a usable UTF-8 locale too.
    if (auto all = process::variable(inherited, "LC_ALL"); all && !all->empty() && !installed(*all))
        env.unset("LC_ALL");
    return env;
}

}  // namespace term
