#pragma once
// Which programs hold a terminal in place of the agent that runs in its foreground: an editor an
// agent opens to write a prompt runs as the agent's child, in its process group, and reads the
// terminal the agent reads. Told from /proc, not from what the screen shows.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace process {

// What tells the agent from a program it opened.
struct AgentMark {
    // The name its process goes by ("claude", "codex"): its /proc comm, or the file name of the
    // program or script it runs. The deepest process so named is the agent: it and every process
    // above it (a launcher, `npx`, a node wrapper) never hold the terminal; a process below it that
    // reads the terminal does, however soon it was opened.
    std::string name;
    // With no process so named: a reader of the terminal started after this moment (ms since the
    // epoch) is a program the agent opened, one started before it is the agent. 0: none holds.
    std::uint64_t anchor_ms = 0;
};

// A process that holds the terminal, and when it started (ms since the epoch).
struct Holder {
    pid_t pid = 0;
    std::uint64_t started_ms = 0;
    // Asleep, with no process of its own below it reading the terminal: it waits, as a program
    // waits for keys. A command that reads the terminal for a moment (a size query) runs or waits
    // for the CPU, and one waiting on its own command is that command's.
    bool waiting = false;
};

// The processes of the foreground job `group` of the terminal whose device is `tty`, started by
// `shell` (the terminal's own shell), that hold the terminal: each reads it (its standard input is
// the terminal) and was opened by the agent `agent` tells. A job that is not one of the shell's own
// (a program that took the foreground for itself) holds the terminal as a whole: its first process.
// None while the shell itself holds the foreground.
std::vector<Holder> terminal_holders(pid_t shell, pid_t group, dev_t tty, const AgentMark& agent);

// Whether a process named `comm`, running `argv`, goes by `name`: its comm, its program's or its
// script's file name, less an ending of ".exe", ".js", ".cjs" or ".mjs".
bool goes_by(const std::string& name, const std::string& comm, const std::vector<std::string>& argv);

}  // namespace process
