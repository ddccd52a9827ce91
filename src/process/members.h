#pragma once
// Which processes still belong to sessions or process groups the program started.
#include <sys/types.h>

#include <vector>

namespace process {

// A live process (zombies left out: they are gone, only not yet reaped) as /proc shows it.
struct ProcessIds {
    pid_t pid = 0;
    pid_t group = 0;
    pid_t session = 0;
};

// Every live process, from one pass over /proc: one pass serves every question of a moment.
std::vector<ProcessIds> live_processes();

// The pids of `processes` whose session is one of `sessions` or whose group is one of `groups`.
std::vector<pid_t> members(const std::vector<ProcessIds>& processes, const std::vector<pid_t>& sessions,
                           const std::vector<pid_t>& groups);

}  // namespace process
