#pragma once
// Why a program could not be started, told apart the way a person acts on it: nothing there
// (install it), there but it can't be run (fix what is there, and here is why), or the start
// itself failed.
#include <optional>
#include <string>
#include <vector>

namespace process {

struct StartError {
    enum class Kind {
        Missing,    // nothing by that name on the PATH, or at the path given
        CannotRun,  // a file is there, but it can't be run
        Failed,     // no folder to start in, no memory, arguments too long, ...
    };
    Kind kind = Kind::Failed;
    // One line that names the program: "command not found: git", "git can't be run: /usr/bin/git
    // is not executable", "/bin/true can't be started in /gone: No such file or directory".
    std::string text;
    // CannotRun only: the reason alone, for a sentence of the caller's ("/usr/bin/git is not
    // executable", "it asks for the interpreter /no/sh, which is missing").
    std::string why;

    bool missing() const { return kind == Kind::Missing; }
};

StartError program_not_found(const std::string& program);
StartError start_failed(std::string text);
// `path` is the file found for `program`; the reason speaks of "it" when they are the same.
StartError cannot_run(const std::string& program, const std::string& path, const std::string& fault);

// What is wrong with the file at `path` that keeps it from being run, such as "is not
// executable" or "is a broken link to /x"; empty when nothing is (it is a runnable file).
std::string file_fault(const std::string& path);

// Why a spawn of `path` for `program`, to start in `cwd` (empty: here), failed with `error`
// (an errno), found out from what is on disk now.
StartError spawn_failure(const std::string& program, const std::string& path, const std::string& cwd, int error);

// A program that ran and exited with 127 may be a script whose "#!/usr/bin/env NAME" line found
// no NAME on the PATH of `env` (NAME=value lines): env's own "not found", which is no missing
// program. Says so then; nothing otherwise.
std::optional<StartError> interpreter_not_found(const std::string& program, const std::string& path,
                                                const std::vector<std::string>& env);

}  // namespace process
