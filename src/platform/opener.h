#pragma once
// Starting the desktop's openers and editors: programs left running, never waited for. One that
// cannot be started, or that fails soon after its start, is told to whoever started it.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Whether the command is an executable file in a folder of PATH.
bool on_path(const std::string& command);

// How long an opener is watched: one that ends with a failure within this time has failed; one
// still running then (a browser or an editor that stays) has done its work.
inline constexpr std::chrono::milliseconds kOpenerWatch{5000};

struct OpenerWatch {
    std::chrono::milliseconds within = kOpenerWatch;
    // Hears why the program failed ("xdg-open found no program for it"): at once on the caller's
    // thread when it cannot be started, else on the process reaper's thread when it ended with a
    // failure within `within` of its start, or at any time with xdg-open's statuses for nothing
    // there or no program for it. Unset: nothing is told.
    std::function<void(const std::string& why)> failed;
};

// Starts the program with its streams on /dev/null and returns at once; it is reaped when it
// ends, and a failure is told to `watch`.
void start(const std::vector<std::string>& argv, OpenerWatch watch = {});

// The desktop's default application for a file, folder or web address, through `opener`
// (xdg-open).
std::vector<std::string> open_default_command(const std::string& target, const std::string& opener = "xdg-open");

}  // namespace platform
