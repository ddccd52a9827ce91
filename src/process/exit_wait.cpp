#include "process/exit_wait.h"

#include <signal.h>

#include <thread>

#include "process/members.h"

namespace process {

bool wait_gone(const Owned& owned, std::chrono::steady_clock::time_point kill_at,
               std::chrono::steady_clock::time_point deadline) {
    using Clock = std::chrono::steady_clock;
    while (true) {
        std::vector<pid_t> left = live_members(owned.sessions, owned.groups);
        if (left.empty()) return true;
        auto now = Clock::now();
        if (now >= deadline) return false;
        // By pid, as just found: a session's jobs sit in groups of their own.
        if (now >= kill_at)
            for (pid_t pid : left) kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace process
