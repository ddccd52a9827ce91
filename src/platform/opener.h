#pragma once
// Starting the desktop's openers and editors: programs left running, never waited for.
#include <string>
#include <vector>

namespace platform {

// Whether the command is an executable file in a folder of PATH.
bool on_path(const std::string& command);

// Starts the program with its streams on /dev/null and returns at once; it is reaped when it
// ends. A program that cannot be started is ignored.
void start(const std::vector<std::string>& argv);

// The desktop's default application for a file, folder or web address (xdg-open).
std::vector<std::string> open_default_command(const std::string& target);

}  // namespace platform
