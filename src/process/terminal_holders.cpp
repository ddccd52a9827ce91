#include "process/terminal_holders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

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

// A small file read whole with plain calls.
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

std::string comm_of(pid_t pid) {
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%d/comm", int(pid));
    std::string text = read_small(path).value_or(std::string());
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::vector<std::string> argv_of(pid_t pid) {
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%d/cmdline", int(pid));
    std::vector<std::string> out;
    const std::string text = read_small(path).value_or(std::string());
    for (size_t at = 0; at < text.size() && out.size() < 2;) {
        size_t end = text.find('\0', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

std::string_view file_name(std::string_view path) {
    if (auto slash = path.rfind('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
    return path;
}

// `file` is `name`, or `name` with an ending a launcher gives its program or script.
bool is_named(std::string_view file, std::string_view name) {
    if (!file.starts_with(name)) return false;
    file.remove_prefix(name.size());
    return file.empty() || file == ".exe" || file == ".js" || file == ".cjs" || file == ".mjs";
}

// Programs that run a script named by their first argument (`node /usr/bin/codex`, a script
// started through `env`).
bool runs_script(std::string_view program) {
    program = file_name(program);
    for (std::string_view runner : {"node", "nodejs", "bun", "deno", "sh", "bash", "dash", "zsh"})
        if (program == runner) return true;
    return program.starts_with("python");
}

// Nanoseconds since the epoch at which the system booted: process start times count from then.
// Taken to the nanosecond, so that a start time reads the same at every look, not a millisecond
// either side of a moment it is told from.
std::uint64_t boot_ns() {
    timespec real {}, boot {};
    clock_gettime(CLOCK_REALTIME, &real);
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const auto ns = [](const timespec& t) {
        return std::uint64_t(t.tv_sec) * 1'000'000'000 + std::uint64_t(t.tv_nsec);
    };
    return ns(real) > ns(boot) ? ns(real) - ns(boot) : 0;
}

}  // namespace

bool goes_by(const std::string& name, const std::string& comm, const std::vector<std::string>& argv) {
    if (name.empty()) return false;
    if (is_named(comm, name)) return true;
    if (!argv.empty() && is_named(file_name(argv[0]), name)) return true;
    return argv.size() > 1 && runs_script(argv[0]) && is_named(file_name(argv[1]), name);
}

std::vector<Holder> terminal_holders(pid_t shell, pid_t group, dev_t tty, const AgentMark& agent) {
    std::vector<Holder> holders;
    if (group <= 0 || group == shell) return holders;
    auto leader = stat_of(group);
    if (!leader || leader->state == 'Z') return holders;
    static const long ticks_per_second = sysconf(_SC_CLK_TCK) > 0 ? sysconf(_SC_CLK_TCK) : 100;
    const std::uint64_t booted = boot_ns();
    const auto started = [&](const Stat& s) {
        return (booted + s.start * 1'000'000'000 / std::uint64_t(ticks_per_second)) / 1'000'000;
    };
    if (leader->parent != shell) {
        if (reads_terminal(group, *leader, tty)) holders.push_back({group, started(*leader), leader->state == 'S'});
        return holders;
    }
    struct Node {
        pid_t pid;
        size_t parent;  // index; the leader's is its own
        std::uint64_t started_ms;
        bool reads;
        bool named;          // goes by the agent's name
        char state;
        bool below = false;  // some process above it goes by it
        bool above = false;  // it or some process below it goes by it
        bool reader_below = false;  // a child of it reads the terminal
    };
    const auto named = [&](pid_t pid) {
        std::string comm = comm_of(pid);
        if (goes_by(agent.name, comm, {})) return true;
        return !agent.name.empty() && goes_by(agent.name, comm, argv_of(pid));
    };
    std::vector<Node> nodes{
        {group, 0, started(*leader), reads_terminal(group, *leader, tty), named(group), leader->state}};
    std::vector<pid_t> children;
    bool any_named = nodes[0].named;
    for (size_t i = 0; i < nodes.size() && nodes.size() < kMostProcesses; ++i) {
        children.clear();
        children_of(nodes[i].pid, children);
        for (pid_t child : children) {
            auto s = stat_of(child);
            if (!s || s->state == 'Z' || s->group != group) continue;
            const bool is_agent = named(child);
            any_named = any_named || is_agent;
            nodes.push_back({child, i, started(*s), reads_terminal(child, *s, tty), is_agent, s->state});
            nodes.back().below = nodes[i].below || nodes[i].named;
            if (nodes.size() >= kMostProcesses) break;
        }
    }
    for (size_t i = 1; i < nodes.size(); ++i)
        if (nodes[i].reads) nodes[nodes[i].parent].reader_below = true;
    const auto holder = [](const Node& n) { return Holder{n.pid, n.started_ms, n.state == 'S' && !n.reader_below}; };
    if (any_named) {
        // Children come after their parents: from the last, each tells its parent.
        for (size_t i = nodes.size(); i-- > 0;) {
            nodes[i].above = nodes[i].above || nodes[i].named;
            if (i > 0 && nodes[i].above) nodes[nodes[i].parent].above = true;
        }
        for (const Node& n : nodes)
            if (n.reads && n.below && !n.above) holders.push_back(holder(n));
        return holders;
    }
    // No process goes by the agent's name: told by when each started.
    if (agent.anchor_ms == 0) return holders;
    for (const Node& n : nodes)
        if (n.reads && n.started_ms > agent.anchor_ms) holders.push_back(holder(n));
    return holders;
}

}  // namespace process
