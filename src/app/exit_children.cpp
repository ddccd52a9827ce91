// The program's end leaves no agent, shell job or probe running.
#include "app/quillmesh.h"
#include "process/exit_wait.h"
#include "process/runner.h"
#include "term/terminal.h"

namespace app {

namespace {

// What a tab's hang-up is given before the rest of its session is killed, and how long the exit
// waits past the last of these for the killed to be gone.
constexpr auto kHangUpGrace = std::chrono::milliseconds(500);
constexpr auto kKilledGone = std::chrono::milliseconds(500);

}  // namespace

void Quillmesh::end_children() {
    using Clock = std::chrono::steady_clock;
    std::vector<process::Owned> owned;
    // Probes' groups are killed already; a probe that leads a session (a login shell) may have
    // left jobs in other groups of it.
    const std::vector<pid_t> probes = process::end_probes();
    owned.push_back({probes, probes, Clock::now()});
    for (Project& project : projects)
        for (Tab& tab : project.tabs) {
            if (!tab.terminal) continue;
            // The shell leads a session of its own: the agent and every job the shell started
            // (nohup ones too) stay in it.
            std::optional<pid_t> session = tab.terminal->session();
            tab.stop();
            // Each tab's grace counts from its own hang-up: with many tabs the last ones are hung
            // up well after the first.
            if (session) owned.push_back({{*session}, {}, Clock::now() + kHangUpGrace});
        }
    process::wait_gone(owned, kKilledGone);
}

}  // namespace app
