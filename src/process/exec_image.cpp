#include "process/exec_image.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "process/environment.h"

namespace process {

namespace {

enum class Found { No, CannotRun, Yes };

// As a shell looks: a folder by the name is passed over; anything else there is the program,
// runnable or not (a file without its execute bit, a broken link).
Found program_file(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Found::No;
        return S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0 ? Found::Yes : Found::CannotRun;
    }
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) ? Found::CannotRun : Found::No;
}

}  // namespace

std::optional<StartError> prepare(ExecImage& image) {
    if (image.argv.empty() || image.argv[0].empty()) return start_failed("no program given");
    const std::string& program = image.argv[0];
    if (program.find('/') != std::string::npos) {
        // What is wrong with the file itself is said here; a missing one is left to the spawn, whose
        // failure is then told apart from the folder's.
        if (program_file(program) == Found::CannotRun) return cannot_run(program, program, file_fault(program));
        image.path = program;
    } else {
        std::string search;
        if (auto p = variable(image.env, "PATH"))
            search = *p;
        else if (const char* own = getenv("PATH"))
            search = own;
        else
            search = "/usr/local/bin:/usr/bin:/bin";
        image.path.clear();
        // As the shell does: a later folder's program is run before an earlier one that can't be.
        std::string unrunnable;
        size_t start = 0;
        while (start <= search.size()) {
            size_t end = search.find(':', start);
            if (end == std::string::npos) end = search.size();
            std::string dir = search.substr(start, end - start);
            std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
            const Found found = program_file(candidate);
            if (found == Found::Yes) {
                image.path = candidate;
                break;
            }
            if (found == Found::CannotRun && unrunnable.empty()) unrunnable = candidate;
            start = end + 1;
        }
        if (image.path.empty())
            return unrunnable.empty() ? program_not_found(program)
                                      : cannot_run(program, unrunnable, file_fault(unrunnable));
    }
    image.argv_ptrs.clear();
    for (auto& a : image.argv) image.argv_ptrs.push_back(a.data());
    image.argv_ptrs.push_back(nullptr);
    image.env_ptrs.clear();
    for (auto& e : image.env) image.env_ptrs.push_back(e.data());
    image.env_ptrs.push_back(nullptr);
    return std::nullopt;
}

Spawned spawn(const ExecImage& image, const SpawnSetup& setup) {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    if (int e = posix_spawnattr_init(&attr)) return {-1, e};
    if (int e = posix_spawn_file_actions_init(&actions)) {
        posix_spawnattr_destroy(&attr);
        return {-1, e};
    }
    // Every signal back to its default. glibc's sigfillset leaves out the two it keeps for itself,
    // which its spawn would then leave ignored in the child and everything it starts.
    sigset_t all, none;
    std::memset(&all, 0xff, sizeof all);
    sigemptyset(&none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    flags |= setup.group == SpawnSetup::Group::Session ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP;
    int e = posix_spawnattr_setflags(&attr, flags);
    if (!e) e = posix_spawnattr_setsigdefault(&attr, &all);
    if (!e) e = posix_spawnattr_setsigmask(&attr, &none);
    if (!e) e = posix_spawnattr_setpgroup(&attr, 0);
    // Linux gives a session leader without a terminal the first one it opens.
    if (!e && !setup.terminal.empty())
        e = posix_spawn_file_actions_addopen(&actions, 0, setup.terminal.c_str(), O_RDWR, 0);
    if (!e && !setup.terminal.empty()) e = posix_spawn_file_actions_adddup2(&actions, 0, 1);
    if (!e && !setup.terminal.empty()) e = posix_spawn_file_actions_adddup2(&actions, 0, 2);
    if (!e && setup.in >= 0) e = posix_spawn_file_actions_adddup2(&actions, setup.in, 0);
    if (!e && setup.out >= 0) e = posix_spawn_file_actions_adddup2(&actions, setup.out, 1);
    if (!e && setup.err >= 0) e = posix_spawn_file_actions_adddup2(&actions, setup.err, 2);
    if (!e) e = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!e && !image.cwd.empty()) e = posix_spawn_file_actions_addchdir_np(&actions, image.cwd.c_str());
    pid_t pid = -1;
    if (!e) e = posix_spawn(&pid, image.path.c_str(), &actions, &attr, image.argv_ptrs.data(), image.env_ptrs.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (e) return {-1, e};
    return {pid, 0};
}

}  // namespace process
