#include "process/reaper.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "process/members.h"

namespace process {

namespace {

using Clock = std::chrono::steady_clock;

// A descriptor that becomes readable when the process exits (-1 when the kernel has none).
int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));  // close-on-exec by definition
#else
    return -1;
#endif
}

struct Entry {
    std::shared_ptr<ChildState> child;
    std::optional<Clock::time_point> kill_at;  // set by stop()
    StopPlan plan;
    bool killed = false;
    int pidfd = -1;
};

std::vector<pid_t> remaining(const Entry& e) {
    std::vector<pid_t> groups = e.plan.also_groups;
    groups.push_back(e.child->pid);
    std::vector<pid_t> sessions;
    if (e.plan.whole_session) sessions.push_back(e.child->pid);
    return live_members(sessions, groups);
}

void send(const Entry& e, int sig) {
    // The child's own group by id only while it is unreaped (its pid cannot be reused yet);
    // everything else by the pids found in /proc.
    if (!e.child->reaped) kill(-e.child->pid, sig);
    for (pid_t p : remaining(e)) kill(p, sig);
}

class Reaper {
public:
    std::shared_ptr<ChildState> watch(pid_t pid) {
        auto child = std::make_shared<ChildState>(pid);
        std::lock_guard lock(mutex_);
        entries_.push_back({child, std::nullopt, {}, false, open_pidfd(pid)});
        start_locked();
        wake();
        return child;
    }

    void stop(const std::shared_ptr<ChildState>& child, StopPlan plan) {
        std::lock_guard lock(mutex_);
        Entry* entry = nullptr;
        for (auto& e : entries_)
            if (e.child == child) entry = &e;
        if (!entry) {
            entries_.push_back({child, std::nullopt, {}, false, child->reaped ? -1 : open_pidfd(child->pid)});
            entry = &entries_.back();
        }
        entry->plan = std::move(plan);
        entry->kill_at = Clock::now() + std::chrono::milliseconds(entry->plan.grace_ms);
        // A group signal cannot hit a stranger while the child is unreaped: its pid stays taken.
        if (!child->reaped) {
            send(*entry, entry->plan.first_signal);
            send(*entry, SIGCONT);  // stopped jobs must wake up to see the signal
        }
        start_locked();
        wake();
    }

    void finish_stops() {
        std::lock_guard lock(mutex_);
        for (auto& e : entries_)
            if (e.kill_at && !e.killed) e.kill_at = Clock::now();
        wake();
    }

    bool signal_group(const ChildState& child, int sig) {
        std::lock_guard lock(mutex_);
        return !child.reaped && kill(-child.pid, sig) == 0;
    }

    bool busy() {
        std::lock_guard lock(mutex_);
        return !entries_.empty();
    }

private:
    void start_locked() {
        if (started_) return;
        started_ = true;
        std::thread([this] { loop(); }).detach();
    }

    void wake() {
        std::uint64_t one = 1;
        ssize_t ignored = ::write(wake_fd_, &one, sizeof one);
        (void)ignored;
    }

    // Sleeps until a child exits (its pidfd), a request comes (the eventfd) or a stop's grace
    // runs out; only a child without a pidfd, or a stop in its grace, is looked at on a timer.
    void loop() {
        std::unique_lock lock(mutex_);
        std::vector<pollfd> fds;
        for (;;) {
            auto now = Clock::now();
            bool stopping = false, blind = false;
            for (auto& e : entries_) {
                if (!e.child->reaped) {
                    int status = 0;
                    pid_t r = waitpid(e.child->pid, &status, WNOHANG);
                    if (r == e.child->pid || (r < 0 && errno == ECHILD)) {
                        e.child->wait_status = status;
                        e.child->reaped = true;
                    }
                }
                if (e.kill_at && !e.killed) {
                    bool left = !e.child->reaped || !remaining(e).empty();
                    if (!left) {
                        e.killed = true;
                    } else if (now >= *e.kill_at) {
                        send(e, SIGKILL);
                        e.killed = true;
                    } else {
                        stopping = true;
                    }
                }
                blind |= !e.child->reaped && e.pidfd < 0;
            }
            std::erase_if(entries_, [](const Entry& e) {
                bool done = e.child->reaped && (!e.kill_at || e.killed);
                if (done && e.pidfd >= 0) close(e.pidfd);
                return done;
            });
            fds.assign(1, {wake_fd_, POLLIN, 0});
            for (const auto& e : entries_)
                if (!e.child->reaped && e.pidfd >= 0) fds.push_back({e.pidfd, POLLIN, 0});
            blind |= wake_fd_ < 0;
            int timeout = stopping ? 10 : blind ? 50 : -1;
            lock.unlock();
            int ready = poll(fds.data(), fds.size(), timeout);
            if (ready > 0 && fds[0].revents) {
                std::uint64_t count;
                ssize_t ignored = ::read(wake_fd_, &count, sizeof count);
                (void)ignored;
            }
            lock.lock();
        }
    }

    std::mutex mutex_;
    int wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::vector<Entry> entries_;
    bool started_ = false;
};

// Never destroyed: its detached thread may outlive static destruction.
Reaper& the_reaper() {
    static Reaper* r = new Reaper;
    return *r;
}

}  // namespace

std::shared_ptr<ChildState> watch(pid_t pid) { return the_reaper().watch(pid); }
void stop(const std::shared_ptr<ChildState>& child, StopPlan plan) { the_reaper().stop(child, std::move(plan)); }
void finish_stops() { the_reaper().finish_stops(); }
bool signal_group(const ChildState& child, int sig) { return the_reaper().signal_group(child, sig); }
bool busy() { return the_reaper().busy(); }

}  // namespace process
