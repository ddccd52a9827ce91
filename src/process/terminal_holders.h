#pragma once
// Which programs hold a terminal in place of the job that runs in its foreground: an editor an
// agent opens to write a prompt runs as the agent's child, in its process group, and reads the
// terminal the agent reads. Told from /proc, not from what the screen shows.
#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace process {

// A child started this long after its parent was opened by it on purpose (an editor, a command the
// user asked for), not by a wrapper on its way to the program it runs (`npx`, a shell script, a
// launcher that starts the real binary), which does so at once.
inline constexpr std::uint64_t kOpenedLaterMs = 3'000;

// The processes of the foreground job `group` of the terminal whose device is `tty`, started
// by `shell` (the terminal's own shell), that hold the terminal: each reads it (its standard
// input is the terminal) and it, or one of its ancestors below the job's first process, was
// started at least kOpenedLaterMs after its parent. A job that is not one of the shell's own
// (a program that took the foreground for itself) holds the terminal as a whole: its first
// process. None while the shell itself holds the foreground.
std::vector<pid_t> terminal_holders(pid_t shell, pid_t group, dev_t tty);

}  // namespace process
