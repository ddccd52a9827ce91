/*
 * Wraps one epoll instance that watches the pty's controlling side edge-triggered and the wake
 * descriptor level-triggered, tagging each by kMaster or kWake in its event data. want_room adds
 * or removes EPOLLOUT on the controlling side's registration. wait folds at most one event per
 * descriptor into a Ready. When setup fails, fd_ stays -1 and errno keeps the cause.
 */
#include "term/pty_watch.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace term {

namespace {
constexpr uint32_t kMaster = 0, kWake = 1;
}

PtyWatch::PtyWatch(int master, int wake_fd) : master_(master), wake_fd_(wake_fd), fd_(epoll_create1(EPOLL_CLOEXEC)) {
    if (fd_ < 0) return;
    epoll_event output{};
    output.events = EPOLLIN | EPOLLET;
    output.data.u32 = kMaster;
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.u32 = kWake;
    // errno is saved across close, so ok() callers see the epoll_ctl failure.
    if (epoll_ctl(fd_, EPOLL_CTL_ADD, master, &output) != 0 || epoll_ctl(fd_, EPOLL_CTL_ADD, wake_fd, &wake) != 0) {
        int error = errno;
        close(fd_);
        fd_ = -1;
        errno = error;
    }
}

PtyWatch::~PtyWatch() {
    if (fd_ >= 0) close(fd_);
}

void PtyWatch::want_room(bool room) {
    // room_ changes only when EPOLL_CTL_MOD succeeds, so a failed change is tried again on the
    // next call.
    if (room == room_ || fd_ < 0) return;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLET | (room ? uint32_t(EPOLLOUT) : 0u);
    ev.data.u32 = kMaster;
    if (epoll_ctl(fd_, EPOLL_CTL_MOD, master_, &ev) == 0) room_ = room;
}

PtyWatch::Ready PtyWatch::wait(int timeout_ms) {
    Ready ready;
    epoll_event events[2];
    int n = epoll_wait(fd_, events, 2, timeout_ms);
    if (n < 0) {
        ready.failed = errno != EINTR;
        return ready;
    }
    for (int i = 0; i < n; ++i) {
        if (events[i].data.u32 == kWake) {
            uint64_t count;
            // Reading drains the wake descriptor so its level-triggered registration does not fire
            // again at once; the count is discarded.
            ssize_t ignored = ::read(wake_fd_, &count, sizeof count);
            (void)ignored;
            ready.woken = true;
        } else {
            // Hang-up and error count as output too, so the reader goes on reading until the end.
            ready.output = events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR);
            ready.hangup = events[i].events & (EPOLLHUP | EPOLLERR);
            ready.room = events[i].events & EPOLLOUT;
        }
    }
    return ready;
}

}  // namespace term
