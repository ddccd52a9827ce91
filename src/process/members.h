#pragma once
// Which processes still belong to sessions or process groups the program started.
#include <sys/types.h>

#include <vector>

namespace process {

// Live processes (zombies left out: they are gone, only not yet reaped) whose session is one of
// `sessions` or whose process group is one of `groups`, from /proc.
std::vector<pid_t> live_members(const std::vector<pid_t>& sessions, const std::vector<pid_t>& groups);

}  // namespace process
