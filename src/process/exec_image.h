#pragma once
// What a child needs at exec time, prepared before fork so that the child
// only makes system calls (no allocation between fork and exec).
#include <optional>
#include <string>
#include <vector>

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
// Returns an error text when the program cannot be found.
std::optional<std::string> prepare(ExecImage& image);

// In a freshly forked child: default signal handling, empty signal mask, every inherited
// descriptor above 2 closed at exec, working folder, exec. On failure the errno is written
// to `error_fd` (when >= 0) and the child exits with 127. Never returns.
[[noreturn]] void exec_in_child(const ExecImage& image, int error_fd);

// Reads the errno that exec_in_child wrote; 0 when exec succeeded (the pipe closed empty).
int read_exec_error(int error_fd);

}  // namespace process
