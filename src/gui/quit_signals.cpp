#include "gui/quit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "gui/repaint.h"

namespace gui {

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler's way out to a thread: a pipe it writes a byte into. Set once, before any thread.
int g_read_end = -1;
int g_write_end = -1;
pid_t g_owner = 0;

void on_quit_signal(int sig) {
    const int saved = errno;
    if (::getpid() != g_owner) {
        // A fork that has not exec'd yet (a library's helper on its way) is not the program: it
        // ends as the signal's default action would end it.
        ::signal(sig, SIG_DFL);
        ::raise(sig);
    } else {
        const char byte = 1;
        ssize_t ignored = ::write(g_write_end, &byte, 1);  // a full pipe already holds a quit
        (void)ignored;
    }
    errno = saved;
}

}  // namespace

void catch_quit_signals() {
    if (g_read_end >= 0) return;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;  // the signals keep their default action
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    g_read_end = ends[0];
    g_write_end = ends[1];
    g_owner = ::getpid();
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int sig : kQuitSignals) {
        // One this program was started ignoring (nohup's hang-up, a shell's background job's
        // interrupt) stays ignored, as the person who started it asked.
        struct sigaction was {};
        if (::sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &action, nullptr);
    }
}

std::shared_ptr<QuitWatch> QuitWatch::start() {
    auto watch = std::make_shared<QuitWatch>();
    if (g_read_end < 0) return watch;
    // Owns its share of the watch and reads a pipe that is never closed: it is ended with the
    // process.
    std::thread([watch] {
        char byte = 0;
        ssize_t n = 0;
        while ((n = ::read(g_read_end, &byte, 1)) < 0 && errno == EINTR) {
        }
        if (n != 1) return;
        watch->got = true;
        std::lock_guard lock(watch->mutex_);
        if (watch->repaint_) watch->repaint_->request();
    }).detach();
    return watch;
}

void QuitWatch::attach(std::shared_ptr<Repaint> repaint) {
    std::lock_guard lock(mutex_);
    repaint_ = std::move(repaint);
    if (got && repaint_) repaint_->request();
}

}  // namespace gui
