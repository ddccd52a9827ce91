#pragma once
// An agent tab whose tool is not installed: instead of a shell that printed "command not found"
// (and looks ready), the tab says which tool is missing, where to install it, and ends.
#include <optional>
#include <string>

#include "app/save_file.h"

namespace app {

// The program an agent command line starts: its first word when that is a plain name or path.
std::optional<std::string> agent_program(const std::string& line);

// The line, preceded by a check that its program is there for the login shell `shell`. Shell
// tabs, lines whose first word is not a plain program and shells of another syntax get the line
// unchanged.
std::string run_if_installed(const std::string& line, TabKind kind, const std::string& shell);

}  // namespace app
