#pragma once
// Every child the program starts is registered here and reaped by pid on a
// background thread (never waitpid(-1)) that sleeps until a child exits (its
// pidfd), so detached children leave no zombies, nothing polls while children
// run, and a stop request escalates to SIGKILL without blocking the caller.
#include <sys/types.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

namespace process {

// Shared between the reaper and whoever started the child.
struct ChildState {
    explicit ChildState(pid_t p) : pid(p) {}
    const pid_t pid;
    std::atomic<bool> reaped{false};
    std::atomic<int> wait_status{0};  // as waitpid gives it, once reaped
};

struct StopPlan {
    int first_signal = SIGTERM;      // sent at once to the child's group and `also_groups`
    unsigned grace_ms = 500;         // then SIGKILL to whatever is left
    std::vector<pid_t> also_groups;  // more process groups (e.g. a terminal's foreground job)
    bool whole_session = false;      // the child leads a session: every process in it counts
};

// Told on the reaper's thread, once, with the wait status, when the child is reaped; the
// reaper's lock is not held then. It must be quick and must not throw: it holds up the reaping
// of every other child.
using OnExit = std::function<void(int wait_status)>;

// Starts tracking a child; it is reaped whenever it exits.
std::shared_ptr<ChildState> watch(pid_t pid, OnExit on_exit = {});

// Signals the child per `plan` and kills what remains after the grace time. Returns at once.
void stop(const std::shared_ptr<ChildState>& child, StopPlan plan);

// Kills at once what is still in its grace time; for the program's exit, which cannot wait.
void finish_stops();

// Sends a signal to the child's process group unless the child was already reaped.
bool signal_group(const ChildState& child, int sig);

// True while the reaper still tracks something (a child not yet reaped or a stop in its grace).
bool busy();

}  // namespace process
