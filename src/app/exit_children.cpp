// The program's end leaves no agent, shell job or probe running.
#include "app/quillmesh.h"
#include "process/exit_wait.h"
#include "process/runner.h"
#include "term/terminal.h"

namespace app {

namespace {

// What a hang-up is given before the rest is killed, and the longest the exit waits.
constexpr auto kHangUpGrace = std::chrono::milliseconds(500);
constexpr auto kExitWait = std::chrono::milliseconds(1000);

}  // namespace

void Quillmesh::end_children() {
    const auto start = std::chrono::steady_clock::now();
    process::Owned owned;
    owned.groups = process::end_probes();
    for (Project& project : projects)
        for (Tab& tab : project.tabs) {
            if (!tab.terminal) continue;
            // The shell leads a session of its own: the agent and every job the shell started
            // (nohup ones too) stay in it.
            if (auto session = tab.terminal->session()) owned.sessions.push_back(*session);
            tab.stop();
        }
    process::wait_gone(owned, start + kHangUpGrace, start + kExitWait);
}

}  // namespace app
