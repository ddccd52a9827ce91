#include "term/pty.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace term {

namespace {

constexpr unsigned kHangupGraceMs = 500;

// Terminal modes by name (Linux has no VDSUSP or VSTATUS).
termios terminal_modes() {
    termios t{};
    t.c_iflag = BRKINT | ICRNL | IXON | IXANY | IMAXBEL | IUTF8;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS8 | CREAD | HUPCL;
    t.c_lflag = ECHOKE | ECHOE | ECHOK | ECHO | ECHOCTL | ISIG | ICANON | IEXTEN;
    t.c_cc[VEOF] = 0x04;
    t.c_cc[VEOL] = _POSIX_VDISABLE;
    t.c_cc[VEOL2] = _POSIX_VDISABLE;
    t.c_cc[VERASE] = 0x7F;
    t.c_cc[VWERASE] = 0x17;
    t.c_cc[VKILL] = 0x15;
    t.c_cc[VREPRINT] = 0x12;
    t.c_cc[VINTR] = 0x03;
    t.c_cc[VQUIT] = 0x1C;
    t.c_cc[VSUSP] = 0x1A;
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
    t.c_cc[VLNEXT] = 0x16;
    t.c_cc[VDISCARD] = 0x0F;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    return t;
}

}  // namespace

std::variant<std::unique_ptr<Pty>, std::string> Pty::start(process::ExecImage& image, uint16_t rows, uint16_t cols) {
    if (auto error = process::prepare(image)) return *error;
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0) return std::string(strerror(errno));
    termios modes = terminal_modes();
    winsize size{rows, cols, 0, 0};
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, &modes, &size);
    if (pid < 0) {
        int e = errno;
        close(status[0]);
        close(status[1]);
        return std::string("could not open a pseudo-terminal: ") + strerror(e);
    }
    if (pid == 0) process::exec_in_child(image, status[1]);
    close(status[1]);
    int exec_error = process::read_exec_error(status[0]);
    close(status[0]);
    if (exec_error) {
        close(master);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return image.argv[0] + ": " + strerror(exec_error);
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<Pty>(new Pty(master, process::watch(pid)));
}

Pty::~Pty() { hang_up(); }

bool Pty::resize(uint16_t rows, uint16_t cols, uint16_t pixel_width, uint16_t pixel_height) {
    winsize size{rows, cols, pixel_width, pixel_height};
    return master_ >= 0 && ioctl(master_, TIOCSWINSZ, &size) == 0;
}

pid_t Pty::foreground_group() const { return master_ >= 0 ? tcgetpgrp(master_) : -1; }

void Pty::hang_up() {
    if (master_ < 0) return;
    pid_t foreground = foreground_group();
    close(master_);
    master_ = -1;
    process::StopPlan plan;
    plan.first_signal = SIGHUP;
    plan.grace_ms = kHangupGraceMs;
    if (foreground > 0) plan.also_groups.push_back(foreground);
    plan.whole_session = true;
    process::stop(child_, std::move(plan));
}

}  // namespace term
