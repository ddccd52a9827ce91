#pragma once
// How a terminal's child is started: which shell, with which arguments and
// environment. Pure functions, so the rules can be checked without a process.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "process/environment.h"

namespace term {

// The user's login shell: $SHELL, else the password entry, else /bin/sh.
std::string login_shell(const char* shell_variable, const char* passwd_shell);
std::string login_shell();

// "-l", "-i", and for a non-blank command "-c" with "{command}; exec '{shell}' -l -i", so the
// tab keeps a fresh login shell once the command ends.
std::vector<std::string> shell_arguments(const std::string& shell, const std::string& command);

// True when a locale name can be loaded here and uses UTF-8.
using LocaleCheck = std::function<bool(std::string_view name)>;
bool utf8_locale_installed(std::string_view name);

// The environment rules: agent variables removed, terminal identity set, and a UTF-8 locale
// that is installed here (the inherited LANG when it is one, else en_US.UTF-8, else C.UTF-8).
process::Environment terminal_environment(const std::vector<std::string>& inherited, const LocaleCheck& installed);

}  // namespace term
