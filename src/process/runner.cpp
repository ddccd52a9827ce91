#include "process/runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "process/exec_image.h"
#include "process/exit_wait.h"

namespace process {

namespace {

// How long a command's end waits for the leftovers of its session to be gone.
constexpr auto kLeftoversGone = std::chrono::milliseconds(500);

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

bool make_pipe(Fd& read_end, Fd& write_end) {
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) return false;
    read_end.fd = p[0];
    write_end.fd = p[1];
    return true;
}

// Starts a child in its own process group (or session) with the given standard streams, from
// `image`, which it fills. Returns the pid, or -1 with `error` set.
pid_t start(const Command& command, ExecImage& image, int in, int out, int err, StartError& error) {
    image.argv = command.argv;
    image.env = command.env.build();
    image.cwd = command.cwd;
    if (auto e = prepare(image)) {
        error = *e;
        return -1;
    }
    SpawnSetup setup;
    setup.group = command.new_session ? SpawnSetup::Group::Session : SpawnSetup::Group::Own;
    setup.in = in;
    setup.out = out;
    setup.err = err;
    Spawned spawned = spawn(image, setup);
    if (spawned.error) error = spawn_failure(command.argv[0], image.path, image.cwd, spawned.error);
    return spawned.pid;
}

void append_capped(std::string& to, const char* data, size_t n, size_t cap, bool& truncated) {
    size_t room = to.size() < cap ? cap - to.size() : 0;
    if (n > room) truncated = true;
    to.append(data, std::min(n, room));
}

int pidfd_open(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// A child that closes its input early must not take the program down with SIGPIPE: the
// signal is blocked on this thread while it writes, and one it raised is taken back.
class NoSigpipe {
public:
    NoSigpipe() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~NoSigpipe() {
        timespec zero{};
        while (sigtimedwait(&pipe_, nullptr, &zero) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

private:
    sigset_t pipe_, old_;
};

// Running commands that end with the program, by group.
struct Probes {
    std::mutex mutex;
    std::set<pid_t> groups;
    bool ended = false;
};

Probes& probes() {
    static Probes* p = new Probes;  // never destroyed: run() may still use it during exit
    return *p;
}

void add_probe(pid_t group) {
    Probes& p = probes();
    std::lock_guard lock(p.mutex);
    p.groups.insert(group);
    if (p.ended) kill(-group, SIGKILL);
}

void forget_probe(pid_t group) {
    Probes& p = probes();
    std::lock_guard lock(p.mutex);
    p.groups.erase(group);
}

// True once the child has exited; it stays unreaped, so its group id stays ours.
bool has_exited(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

}  // namespace

std::vector<pid_t> end_probes() {
    Probes& p = probes();
    std::lock_guard lock(p.mutex);
    p.ended = true;
    for (pid_t group : p.groups) kill(-group, SIGKILL);
    return {p.groups.begin(), p.groups.end()};
}

void reopen_probes() {
    Probes& p = probes();
    std::lock_guard lock(p.mutex);
    p.ended = false;
}

Result run(const Command& command) {
    NoSigpipe no_sigpipe;
    Result result;
    Fd in_r, in_w, out_r, out_w, err_r, err_w;
    if (!make_pipe(in_r, in_w) || !make_pipe(out_r, out_w) || !make_pipe(err_r, err_w)) {
        result.start_error = start_failed(strerror(errno));
        return result;
    }
    StartError error;
    ExecImage image;
    pid_t pid = start(command, image, in_r.fd, out_w.fd, err_w.fd, error);
    if (pid < 0) {
        result.start_error = error;
        return result;
    }
    in_r.reset();
    out_w.reset();
    err_w.reset();
    if (command.ends_at_quit) add_probe(pid);
    int status = 0;
    // Called once the child has exited or been killed, before it is reaped: until then its group
    // id cannot belong to anyone else.
    auto settle = [&] {
        if (command.kill_leftovers) {
            kill(-pid, SIGKILL);
            // A session's jobs may sit in groups of their own (a profile that turns job control
            // on): every process of the session goes, and what one forked just before it went.
            if (command.new_session) wait_gone({{{pid}, {}, std::chrono::steady_clock::now()}}, kLeftoversGone);
        }
        if (command.ends_at_quit) forget_probe(pid);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    };
    fcntl(in_w.fd, F_SETFL, O_NONBLOCK);
    Fd exit_fd(pidfd_open(pid));

    using Clock = std::chrono::steady_clock;
    const bool limited = command.timeout_ms.has_value();
    const auto deadline = Clock::now() + std::chrono::milliseconds(command.timeout_ms.value_or(0));
    size_t written = 0;
    if (command.input.empty()) in_w.reset();
    bool exited = false;
    Clock::time_point drain_until;  // after the exit, output still in the pipes is read until then
    char buf[65536];
    while (!exited || ((out_r.fd >= 0 || err_r.fd >= 0) && Clock::now() < drain_until)) {
        pollfd fds[4];
        int n = 0;
        auto add = [&](int fd, short ev) { fds[n++] = {fd, ev, 0}; };
        add(out_r.fd, POLLIN);
        add(err_r.fd, POLLIN);
        add(in_w.fd, POLLOUT);
        add(exited ? -1 : exit_fd.fd, POLLIN);
        int wait_ms = -1;
        if (limited) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait_ms = left > 0 ? static_cast<int>(std::min<long long>(left, 1 << 30)) : 0;
        }
        if ((exit_fd.fd < 0 && !exited) || exited) wait_ms = wait_ms < 0 ? 20 : std::min(wait_ms, 20);
        int ready = poll(fds, n, wait_ms);
        if (ready < 0 && errno != EINTR) break;
        if (limited && !exited && Clock::now() >= deadline) {
            result.timed_out = true;
            kill(-pid, SIGKILL);
            break;
        }
        auto drain = [&](Fd& fd, std::string& to) {
            ssize_t got = ::read(fd.fd, buf, sizeof buf);
            if (got > 0)
                append_capped(to, buf, static_cast<size_t>(got), command.output_cap, result.truncated);
            else if (got == 0 || (errno != EINTR && errno != EAGAIN))
                fd.reset();
        };
        if (ready > 0) {
            if (fds[0].revents) drain(out_r, result.out);
            if (fds[1].revents) drain(err_r, result.err);
            if (fds[2].revents) {
                ssize_t w = ::write(in_w.fd, command.input.data() + written, command.input.size() - written);
                if (w > 0) written += static_cast<size_t>(w);
                if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == command.input.size()) in_w.reset();
            }
        }
        if (result.truncated && command.kill_past_cap && !exited) {
            kill(-pid, SIGKILL);
            break;
        }
        if (!exited && (exit_fd.fd < 0 || (ready > 0 && fds[3].revents))) {
            exited = has_exited(pid);
            if (exited) {
                settle();
                in_w.reset();
                // A grandchild may hold the pipes open for long; take what is there and stop soon.
                drain_until = Clock::now() + std::chrono::milliseconds(250);
            }
        }
    }
    if (!exited) {
        kill(-pid, SIGKILL);
        settle();
    }
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    // env's "not found" for a script's "#!/usr/bin/env NAME": there, and can't be run.
    if (result.exit_code == 127) result.start_error = interpreter_not_found(command.argv[0], image.path, image.env);
    return result;
}

void Detached::stop(unsigned grace_ms) const { process::stop(state_, StopPlan{SIGTERM, grace_ms, {}, false}); }

std::optional<Detached> start_detached(const Command& command, StartError* error, OnExit on_exit) {
    Fd null_fd(open("/dev/null", O_RDWR | O_CLOEXEC));
    Fd in_r, in_w;
    StartError why;
    ExecImage image;
    bool piped = !command.input.empty();
    if (null_fd.fd < 0 || (piped && !make_pipe(in_r, in_w))) {
        if (error) *error = start_failed(strerror(errno));
        return std::nullopt;
    }
    pid_t pid = start(command, image, piped ? in_r.fd : null_fd.fd, null_fd.fd, null_fd.fd, why);
    if (pid < 0) {
        if (error) *error = why;
        return std::nullopt;
    }
    if (piped) {
        // The input is written on a thread of its own: a child that reads slowly (a speech
        // synthesizer) must not hold up the caller.
        in_r.reset();
        std::thread([fd = in_w.fd, input = command.input] {
            NoSigpipe no_sigpipe;
            size_t written = 0;
            while (written < input.size()) {
                ssize_t w = ::write(fd, input.data() + written, input.size() - written);
                if (w > 0)
                    written += static_cast<size_t>(w);
                else if (w < 0 && errno != EINTR)
                    break;
            }
            ::close(fd);
        }).detach();
        in_w.fd = -1;
    }
    return Detached(watch(pid, std::move(on_exit)));
}

}  // namespace process
