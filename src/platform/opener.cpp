#include "platform/opener.h"

#include <sys/wait.h>

#include <filesystem>
#include <optional>

#include "process/exec_image.h"
#include "process/runner.h"

namespace platform {

namespace {

// The program as a person knows it: its file name, without the folders.
std::string name_of(const std::string& program) {
    std::string name = std::filesystem::path(program).filename().string();
    return name.empty() ? program : name;
}

// xdg-open's own statuses for "nothing there" (2) and "no program for it" (3): nobody opened
// anything, however long it took to find that out (a busy desktop takes seconds).
bool found_nothing(const std::string& program, int wait_status) {
    return name_of(program) == "xdg-open" && WIFEXITED(wait_status) &&
           (WEXITSTATUS(wait_status) == 2 || WEXITSTATUS(wait_status) == 3);
}

// Where the PATH finds `program` now; empty when nowhere runnable.
std::string found_at(const std::string& program) {
    process::ExecImage image;
    image.argv = {program};
    return process::prepare(image) ? std::string() : image.path;
}

// Why a program, started from the file at `path`, that ended with this wait status failed; none
// when it exited with 0. xdg-open's own statuses are put in words.
std::optional<std::string> failure(const std::string& program, const std::string& path, int wait_status) {
    const std::string name = name_of(program);
    if (WIFSIGNALED(wait_status)) return name + " was ended by signal " + std::to_string(WTERMSIG(wait_status));
    if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) == 0) return std::nullopt;
    const int code = WEXITSTATUS(wait_status);
    if (code == 127 && !path.empty())  // perhaps its "#!/usr/bin/env NAME" found no NAME: there, and can't be run
        if (auto why = process::interpreter_not_found(program, path, {})) return why->text;
    if (name == "xdg-open") {
        // Its manual's exit codes.
        if (code == 2) return name + " found nothing there";
        if (code == 3) return name + " found no program for it";
        if (code == 4) return name + "'s program for it failed";
    }
    return name + " failed with status " + std::to_string(code);
}

}  // namespace

bool on_path(const std::string& command) {
    return !command.empty() && command.find('/') == std::string::npos && !found_at(command).empty();
}

void start(const std::vector<std::string>& argv, OpenerWatch watch) {
    if (argv.empty()) return;
    process::OnExit on_exit;
    if (watch.failed) {
        const auto started = std::chrono::steady_clock::now();
        on_exit = [watch, started, program = argv[0], path = found_at(argv[0])](int wait_status) {
            // Any other late failure may be the opened program's own, ended by the user later.
            const bool late = std::chrono::steady_clock::now() - started > watch.within;
            if (late && !found_nothing(program, wait_status)) return;
            if (auto why = failure(program, path, wait_status)) watch.failed(*why);
        };
    }
    process::StartError error;
    if (!process::start_detached(process::Command(argv), &error, std::move(on_exit)) && watch.failed) {
        // Other errors name the program already.
        watch.failed(error.missing() ? name_of(argv[0]) + " isn't installed" : error.text);
    }
}

std::vector<std::string> open_default_command(const std::string& target, const std::string& opener) {
    return {opener, target};
}

}  // namespace platform
