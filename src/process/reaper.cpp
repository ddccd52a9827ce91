#include "process/reaper.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "process/exit_wait.h"
#include "process/members.h"

namespace process {

namespace {

using Clock = std::chrono::steady_clock;

// How long the exit waits for what finish_stops killed to be gone.
constexpr auto kFinishWait = std::chrono::milliseconds(200);
// How long a stop past its grace goes on killing what it finds.
constexpr auto kKeepKilling = std::chrono::seconds(2);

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
    bool stop_over = false;   // nothing of it is left, or the kills gave up
    bool signal_due = false;  // the plan's other groups and the session still get the first signal
    int pidfd = -1;
    OnExit on_exit;  // taken when the child is reaped
};

// What a stop covers: the child's group (and session) and the plan's other groups.
Owned covered(const Entry& e, Clock::time_point kill_at) {
    Owned owned;
    owned.groups = e.plan.also_groups;
    owned.groups.push_back(e.child->pid);
    if (e.plan.whole_session) owned.sessions.push_back(e.child->pid);
    owned.kill_at = kill_at;
    return owned;
}

std::vector<pid_t> remaining(const Entry& e, const std::vector<ProcessIds>& live) {
    Owned owned = covered(e, {});
    return members(live, owned.sessions, owned.groups);
}

void send(const Entry& e, int sig, const std::vector<ProcessIds>& live) {
    // The child's own group by id only while it is unreaped (its pid cannot be reused yet);
    // everything else by the pids found in /proc.
    if (!e.child->reaped) kill(-e.child->pid, sig);
    for (pid_t p : remaining(e, live)) kill(p, sig);
}

class Reaper {
public:
    std::shared_ptr<ChildState> watch(pid_t pid, OnExit on_exit) {
        auto child = std::make_shared<ChildState>(pid);
        std::lock_guard lock(mutex_);
        entries_.push_back({child, std::nullopt, {}, false, false, open_pidfd(pid), std::move(on_exit)});
        start_locked();
        wake();
        return child;
    }

    // Returns at once: the pass over /proc that finds the rest of a session is the reaper
    // thread's, never the caller's (a tab closed on the UI thread).
    void stop(const std::shared_ptr<ChildState>& child, StopPlan plan) {
        std::lock_guard lock(mutex_);
        Entry* entry = nullptr;
        for (auto& e : entries_)
            if (e.child == child) entry = &e;
        if (!entry) {
            entries_.push_back(
                {child, std::nullopt, {}, false, false, child->reaped ? -1 : open_pidfd(child->pid), {}});
            entry = &entries_.back();
        }
        entry->plan = std::move(plan);
        entry->kill_at = Clock::now() + std::chrono::milliseconds(entry->plan.grace_ms);
        entry->stop_over = false;
        // A group signal cannot hit a stranger while the child is unreaped: its pid stays taken.
        if (!child->reaped) {
            kill(-child->pid, entry->plan.first_signal);
            kill(-child->pid, SIGCONT);  // stopped jobs must wake up to see the signal
            entry->signal_due = true;
        }
        start_locked();
        wake();
    }

    // Kills here and now, and sees them gone: the program ends as soon as this returns, and the
    // reaper's thread with it.
    void finish_stops() {
        std::vector<Owned> owned;
        {
            std::lock_guard lock(mutex_);
            const auto now = Clock::now();
            for (auto& e : entries_)
                if (e.kill_at && !e.stop_over) {
                    e.kill_at = now;
                    owned.push_back(covered(e, now));
                    if (!e.child->reaped) kill(-e.child->pid, SIGKILL);
                }
        }
        wait_gone(owned, kFinishWait);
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
        std::vector<ProcessIds> live;
        std::vector<std::pair<OnExit, int>> exits;  // told once the lock is let go
        for (;;) {
            // One pass over /proc serves every stop in its grace, and is made without the lock.
            const bool in_grace = std::any_of(entries_.begin(), entries_.end(),
                                              [](const Entry& e) { return e.kill_at && !e.stop_over; });
            live.clear();
            if (in_grace) {
                lock.unlock();
                live = live_processes();
                lock.lock();
            }
            auto now = Clock::now();
            bool stopping = false, blind = false;
            for (auto& e : entries_) {
                if (!e.child->reaped) {
                    int status = 0;
                    pid_t r = waitpid(e.child->pid, &status, WNOHANG);
                    if (r == e.child->pid || (r < 0 && errno == ECHILD)) {
                        e.child->wait_status = status;
                        e.child->reaped = true;
                        if (e.on_exit) exits.emplace_back(std::exchange(e.on_exit, nullptr), status);
                    }
                }
                if (e.signal_due) {
                    if (!e.child->reaped) {
                        send(e, e.plan.first_signal, live);
                        send(e, SIGCONT, live);
                    }
                    e.signal_due = false;
                }
                if (e.kill_at && !e.stop_over) {
                    bool left = !e.child->reaped || !remaining(e, live).empty();
                    if (!left) {
                        e.stop_over = true;
                    } else if (now >= *e.kill_at) {
                        // Again at every look: a process forked just before the kill may sit
                        // in a group of its own. One that cannot be killed is let go in time.
                        send(e, SIGKILL, live);
                        e.stop_over = now >= *e.kill_at + kKeepKilling;
                        stopping |= !e.stop_over;
                    } else {
                        stopping = true;
                    }
                }
                blind |= !e.child->reaped && e.pidfd < 0;
            }
            std::erase_if(entries_, [](const Entry& e) {
                bool done = e.child->reaped && (!e.kill_at || e.stop_over);
                if (done && e.pidfd >= 0) close(e.pidfd);
                return done;
            });
            fds.assign(1, {wake_fd_, POLLIN, 0});
            for (const auto& e : entries_)
                if (!e.child->reaped && e.pidfd >= 0) fds.push_back({e.pidfd, POLLIN, 0});
            blind |= wake_fd_ < 0;
            int timeout = stopping ? 10 : blind ? 50 : -1;
            lock.unlock();
            for (auto& [on_exit, status] : exits) {
                try {
                    on_exit(status);
                } catch (...) {
                    // A listener's failure must not end the reaping of every other child.
                }
            }
            exits.clear();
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

std::shared_ptr<ChildState> watch(pid_t pid, OnExit on_exit) { return the_reaper().watch(pid, std::move(on_exit)); }
void stop(const std::shared_ptr<ChildState>& child, StopPlan plan) { the_reaper().stop(child, std::move(plan)); }
void finish_stops() { the_reaper().finish_stops(); }
bool signal_group(const ChildState& child, int sig) { return the_reaper().signal_group(child, sig); }
bool busy() { return the_reaper().busy(); }

}  // namespace process
