#pragma once
// What a child needs at exec time, and the one way children are started: a vfork-style spawn
// that shares the parent's memory until exec, so starting a child from this big process copies
// no page tables and stalls no other thread.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "process/start_error.h"

namespace process {

struct ExecImage {
    std::string path;  // resolved program file
    std::vector<std::string> argv;
    std::vector<std::string> env;  // NAME=value
    std::string cwd;               // empty: stay where we are
    std::vector<char*> argv_ptrs;  // null-terminated views of argv and env
    std::vector<char*> env_ptrs;
};

// Resolves argv[0] on the PATH of `env` (else of this program) and fills the pointer arrays.
// Says why not when the program is nowhere, or is there but can't be run (no execute bit, a
// broken link) and no runnable one comes later on the PATH.
std::optional<StartError> prepare(ExecImage& image);

struct SpawnSetup {
    enum class Group { Own, Session } group = Group::Own;  // a process group, or a whole session
    // Descriptors that become the standard streams (-1: keep this program's).
    int in = -1, out = -1, err = -1;
    // A terminal's controlled side, opened as the standard streams after the new session is made,
    // so that it becomes the child's controlling terminal. Needs Group::Session.
    std::string terminal;
};

struct Spawned {
    pid_t pid = -1;
    int error = 0;  // errno of what failed (a missing folder, a program that cannot be run): see spawn_failure
};

// Starts a prepared image: default signal handling, empty signal mask, every inherited
// descriptor above 2 closed, the working folder, exec. When it returns, the child has either
// run exec or is gone.
Spawned spawn(const ExecImage& image, const SpawnSetup& setup);

}  // namespace process
