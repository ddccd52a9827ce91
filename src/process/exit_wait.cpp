/*
 * Looks at /proc every 5 ms until no process of any owned session or group is left. From a set's
 * kill time on, its members are killed in every round. The clock and the sleep can be swapped, so
 * a test can drive time.
 */
#include "process/exit_wait.h"

#include <signal.h>

#include <algorithm>
#include <thread>

#include "process/members.h"

namespace process {

bool wait_gone(const std::vector<Owned>& owned, std::chrono::milliseconds linger, const WaitClock& clock) {
    auto last_kill = std::chrono::steady_clock::time_point::min();
    for (const Owned& o : owned) last_kill = std::max(last_kill, o.kill_at);
    // With no sets, give_up stays at the minimum, but nothing is found either, so the first round
    // returns true.
    const auto give_up = last_kill == std::chrono::steady_clock::time_point::min() ? last_kill : last_kill + linger;
    constexpr auto kLook = std::chrono::milliseconds(5);
    while (true) {
        const std::vector<ProcessIds> live = live_processes();
        const auto now = clock.now();
        bool left = false;
        for (const Owned& o : owned) {
            std::vector<pid_t> pids = members(live, o.sessions, o.groups);
            left |= !pids.empty();
            // By pid, as just found: a session's jobs sit in groups of their own.
            if (now >= o.kill_at)
                for (pid_t pid : pids) kill(pid, SIGKILL);
        }
        if (!left) return true;
        if (now >= give_up) return false;
        if (clock.sleep)
            clock.sleep(kLook);
        else
            std::this_thread::sleep_for(kLook);
    }
}

}  // namespace process
