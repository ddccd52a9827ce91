#pragma once
// The real program started as a user would, with a test's home and data folder, and its end.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_home.h"

namespace testing_support {

// Starts the program with `home`'s environment; its output goes to `log`. -1 when it cannot start.
// A `launcher` (a command found on PATH, such as nohup, with its arguments) runs it in its place.
pid_t start_program(const TempHome& home, const std::filesystem::path& log,
                    const std::vector<std::string>& launcher = {});

// Exit code once the process has ended, -1 when a signal ended it; none while it runs.
std::optional<int> ended(pid_t pid);

}  // namespace testing_support
