#include "process/exec_image.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "process/environment.h"

namespace process {

namespace {
bool is_executable_file(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}
}  // namespace

std::optional<std::string> prepare(ExecImage& image) {
    if (image.argv.empty() || image.argv[0].empty()) return std::string("no program given");
    const std::string& program = image.argv[0];
    if (program.find('/') != std::string::npos) {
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
        size_t start = 0;
        while (start <= search.size()) {
            size_t end = search.find(':', start);
            if (end == std::string::npos) end = search.size();
            std::string dir = search.substr(start, end - start);
            std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
            if (is_executable_file(candidate)) {
                image.path = candidate;
                break;
            }
            start = end + 1;
        }
        if (image.path.empty()) return "command not found: " + program;
    }
    image.argv_ptrs.clear();
    for (auto& a : image.argv) image.argv_ptrs.push_back(a.data());
    image.argv_ptrs.push_back(nullptr);
    image.env_ptrs.clear();
    for (auto& e : image.env) image.env_ptrs.push_back(e.data());
    image.env_ptrs.push_back(nullptr);
    return std::nullopt;
}

void exec_in_child(const ExecImage& image, int error_fd) {
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
    int err = 0;
    if (!image.cwd.empty() && chdir(image.cwd.c_str()) != 0) err = errno;
    if (!err) {
        execve(image.path.c_str(), image.argv_ptrs.data(), image.env_ptrs.data());
        err = errno;
    }
    if (error_fd >= 0) {
        ssize_t ignored = ::write(error_fd, &err, sizeof err);
        (void)ignored;
    }
    _exit(127);
}

int read_exec_error(int error_fd) {
    int err = 0;
    size_t got = 0;
    while (got < sizeof err) {
        ssize_t n = ::read(error_fd, reinterpret_cast<char*>(&err) + got, sizeof err - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    return got == sizeof err ? err : 0;
}

}  // namespace process
