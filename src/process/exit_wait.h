#pragma once
// The program's end: it waits, briefly, until nothing it started on its own behalf is left.
#include <sys/types.h>

#include <chrono>
#include <vector>

namespace process {

// Sessions and process groups that end with the program.
struct Owned {
    std::vector<pid_t> sessions;  // every process in them: a tab's shell, its agent, its jobs
    std::vector<pid_t> groups;
};

// Waits until no live process of `owned` is left. What is still there at `kill_at` gets SIGKILL;
// the wait gives up at `deadline`. True when nothing is left.
bool wait_gone(const Owned& owned, std::chrono::steady_clock::time_point kill_at,
               std::chrono::steady_clock::time_point deadline);

}  // namespace process
