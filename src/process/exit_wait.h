#pragma once
// The program's end: it waits, briefly, until nothing it started on its own behalf is left.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <vector>

namespace process {

// Sessions and process groups that end with the program, and when what is left of them is killed.
struct Owned {
    std::vector<pid_t> sessions;  // every process in them: a tab's shell, its agent, its jobs
    std::vector<pid_t> groups;
    std::chrono::steady_clock::time_point kill_at;
};

// How the wait reads the time and passes it: the real clock unless a test brings its own.
struct WaitClock {
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
    std::function<void(std::chrono::milliseconds)> sleep;  // empty: the thread sleeps
};

// Waits until no live process of any of `owned` is left. Each set's survivors get SIGKILL from
// its own kill time on, however late that is; the wait gives up `linger` after the latest kill
// time. True when nothing is left.
bool wait_gone(const std::vector<Owned>& owned, std::chrono::milliseconds linger, const WaitClock& clock = {});

}  // namespace process
