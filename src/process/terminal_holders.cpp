#include "process/terminal_holders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace process {

namespace {

// A job's tree is small; these only stop a runaway one from costing much.
constexpr size_t kMostProcesses = 256;

struct Stat {
    char state = 0;
    pid_t parent = 0;
    pid_t group = 0;
    unsigned terminal = 0;          // the controlling terminal, encoded as the kernel shows it
    unsigned long long start = 0;  // clock ticks after boot
};

// A small file read whole with plain calls: this runs several times a second.
std::optional<std::string> read_small(const char* path) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buffer[1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, size_t(n));
        if (out.size() > 64 * 1024) break;
    }
    ::close(fd);
    return out;
}

std::optional<Stat> stat_of(pid_t pid) {
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    auto text = read_small(path);
    if (!text) return std::nullopt;
    // The name in parentheses may hold anything, brackets and spaces too.
    size_t close = text->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    Stat s;
    long parent = 0, group = 0;
    // state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt cmajflt utime stime cutime
    // cstime priority nice num_threads itrealvalue starttime
    if (std::sscanf(text->c_str() + close + 1,
                    " %c %ld %ld %*d %u %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu", &s.state,
                    &parent, &group, &s.terminal, &s.start) != 5)
        return std::nullopt;
    s.parent = pid_t(parent);
    s.group = pid_t(group);
    return s;
}

// The children of every thread of `pid`.
void children_of(pid_t pid, std::vector<pid_t>& out) {
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%d/task", int(pid));
    DIR* dir = opendir(path);
    if (!dir) return;
    while (dirent* d = readdir(dir)) {
        if (d->d_name[0] < '0' || d->d_name[0] > '9') continue;
        char file[sizeof path + sizeof d->d_name + 16];
        std::snprintf(file, sizeof file, "/proc/%d/task/%s/children", int(pid), d->d_name);
        auto text = read_small(file);
        if (!text) continue;
        const char* p = text->c_str();
        char* end = nullptr;
        for (long child = std::strtol(p, &end, 10); end != p; child = std::strtol(p, &end, 10)) {
            if (child > 0) out.push_back(pid_t(child));
            p = end;
        }
    }
    closedir(dir);
}

// Its standard input is the terminal, or /dev/tty (its controlling terminal) while that is it.
bool reads_terminal(pid_t pid, const Stat& s, dev_t tty) {
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%d/fd/0", int(pid));
    struct stat st {};
    if (::stat(path, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    if (st.st_rdev == tty) return true;
    const unsigned major_of = (s.terminal >> 8) & 0xfff, minor_of = (s.terminal & 0xff) | ((s.terminal >> 12) & 0xfff00);
    return st.st_rdev == makedev(5, 0) && major_of == major(tty) && minor_of == minor(tty);
}

}  // namespace

std::vector<pid_t> terminal_holders(pid_t shell, pid_t group, dev_t tty) {
    std::vector<pid_t> holders;
    if (group <= 0 || group == shell) return holders;
    auto leader = stat_of(group);
    if (!leader || leader->state == 'Z') return holders;
    if (leader->parent != shell) {
        if (reads_terminal(group, *leader, tty)) holders.push_back(group);
        return holders;
    }
    static const long ticks_per_second = sysconf(_SC_CLK_TCK) > 0 ? sysconf(_SC_CLK_TCK) : 100;
    const unsigned long long later_ticks = kOpenedLaterMs * (unsigned long long)ticks_per_second / 1000;
    struct Node {
        pid_t pid;
        unsigned long long start;
        bool opened;  // it or an ancestor below the leader was opened later by its parent
    };
    std::vector<Node> nodes{{group, leader->start, false}};
    std::vector<pid_t> children;
    for (size_t i = 0; i < nodes.size() && nodes.size() < kMostProcesses; ++i) {
        children.clear();
        const Node parent = nodes[i];
        children_of(parent.pid, children);
        for (pid_t child : children) {
            auto s = stat_of(child);
            if (!s || s->state == 'Z' || s->group != group) continue;
            const bool opened = parent.opened || s->start >= parent.start + later_ticks;
            nodes.push_back({child, s->start, opened});
            if (opened && reads_terminal(child, *s, tty)) holders.push_back(child);
            if (nodes.size() >= kMostProcesses) break;
        }
    }
    return holders;
}

}  // namespace process
