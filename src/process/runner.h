#pragma once
// The one way the program starts child processes (other than terminals):
// explicit argv, environment edits, its own process group, close-on-exec,
// output caps, a time limit that kills the whole group, every child reaped.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "process/environment.h"
#include "process/reaper.h"
#include "process/start_error.h"

namespace process {

struct Command {
    Command() = default;
    explicit Command(std::vector<std::string> args) : argv(std::move(args)) {}

    std::vector<std::string> argv;       // argv[0] is looked up on PATH when it holds no "/"
    Environment env;                     // edits over this program's environment
    std::string cwd;                     // empty: this program's folder
    std::string input;                   // written to standard input, which is then closed
    std::optional<uint64_t> timeout_ms;  // the whole group is killed when it runs longer
    size_t output_cap = 16u << 20;       // bytes kept of each of stdout and stderr
    bool kill_past_cap = false;          // output past the cap kills the group at once (runaways)
    // A session of its own rather than only a group: no controlling terminal, so an interactive
    // shell cannot stop itself waiting to take over the terminal this program was started from.
    bool new_session = false;
    // What the command leaves behind in its group (a shell's background jobs) is killed when it
    // ends, not only on the time limit.
    bool kill_leftovers = false;
    // A probe, or a dialog of its own: killed with its group when the program quits (see end_probes).
    bool ends_at_quit = false;
};

struct Result {
    // The program could not be started, or it started and its "#!/usr/bin/env NAME" found no NAME.
    std::optional<StartError> start_error;
    int exit_code = -1;  // -1 unless it exited normally
    int signal = 0;      // the signal that ended it, if any
    bool timed_out = false;
    bool truncated = false;  // some output went past the cap and was dropped
    std::string out;
    std::string err;

    bool ok() const { return !start_error && !timed_out && exit_code == 0; }
};

// Runs to completion (or to the time limit). Blocks: call it from a worker thread, never the UI.
Result run(const Command& command);

// For the program's quit: kills every running command marked `ends_at_quit` with its group, and
// any such command started from now on; returns their groups, which end within moments. A
// command with a session of its own leads it under the same id: the session's other groups are
// the caller's to kill.
std::vector<pid_t> end_probes();
// Lets probes start again after end_probes, for a process that outlives one program's quit (a
// test program runs many); the probes still running stay known. The program itself quits once.
void reopen_probes();

// A child that runs on its own (players, openers, inhibitors, speech): standard streams on
// /dev/null, reaped in the background whenever it ends. A non-empty `input` is written to its
// standard input from a thread of its own, which then closes it.
class Detached {
public:
    explicit Detached(std::shared_ptr<ChildState> state) : state_(std::move(state)) {}
    pid_t pid() const { return state_->pid; }
    bool running() const { return !state_->reaped; }
    // TERM to its group, KILL after the grace time; returns at once.
    void stop(unsigned grace_ms = 500) const;

private:
    std::shared_ptr<ChildState> state_;
};

// Starts a detached child; `error` says why when it cannot be started. `on_exit` hears how it ended
// when it is reaped (see reaper.h); it is not called when the child cannot be started.
std::optional<Detached> start_detached(const Command& command, StartError* error = nullptr, OnExit on_exit = {});

}  // namespace process
