/*
 * Starts a program on a fresh pseudo-terminal pair and later hangs it up. start prepares the
 * image, opens and unlocks the controlling side, and puts the modes and window size on the
 * controlled side. It then spawns the child in its own session with that side named as its
 * terminal, closes its own copy of that side and makes the controlling side non-blocking. The
 * destructor calls hang_up, which closes the controlling side and hands the child to process::stop
 * with SIGHUP and a grace period.
 */
#include "term/pty.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace term {

namespace {

// Milliseconds the stop plan waits after SIGHUP.
constexpr unsigned kHangupGraceMs = 500;

// Terminal modes by name (Linux has no VDSUSP or VSTATUS).
termios terminal_modes() {
    // Zero-initialised, so every flag and control character not named below is off.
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
    // With VMIN 1 and VTIME 0, a non-canonical read returns as soon as one byte is there, with no
    // timer.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    return t;
}

}  // namespace

std::variant<std::unique_ptr<Pty>, std::string> Pty::start(process::ExecImage& image, uint16_t rows, uint16_t cols) {
    if (auto error = process::prepare(image)) return error->text;
    // Reads errno when called, so each failure path builds its text before any close can change
    // errno.
    auto failed = [](const char* what) { return std::string(what) + strerror(errno); };
    const char* no_pair = "could not open a pseudo-terminal: ";
    // Close-on-exec from the start: a child another thread starts meanwhile must not hold either side.
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return failed(no_pair);
    char name[128];
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
        std::string error = failed(no_pair);
        close(master);
        return error;
    }
    // The modes and the size are on the pair before the child opens its side.
    int controlled = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios modes = terminal_modes();
    winsize size{rows, cols, 0, 0};
    // Short-circuiting means the modes and size are set only on a side that opened, and the
    // failure path closes the controlled side only when it was opened.
    if (controlled < 0 || tcsetattr(controlled, TCSANOW, &modes) != 0 || ioctl(controlled, TIOCSWINSZ, &size) != 0) {
        std::string error = failed(no_pair);
        if (controlled >= 0) close(controlled);
        close(master);
        return error;
    }
    process::SpawnSetup setup;
    setup.group = process::SpawnSetup::Group::Session;
    setup.terminal = name;
    process::Spawned spawned = process::spawn(image, setup);
    // Closed whether or not the spawn worked; afterwards the parent holds only the controlling
    // side.
    close(controlled);
    if (spawned.error) {
        close(master);
        return process::spawn_failure(image.argv[0], image.path, image.cwd, spawned.error).text;
    }
    // Non-blocking is set only after a successful spawn, so reads and writes on the controlling
    // side return instead of waiting.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<Pty>(new Pty(master, process::watch(spawned.pid)));
}

Pty::~Pty() { hang_up(); }

bool Pty::resize(uint16_t rows, uint16_t cols, uint16_t pixel_width, uint16_t pixel_height) {
    winsize size{rows, cols, pixel_width, pixel_height};
    return master_ >= 0 && ioctl(master_, TIOCSWINSZ, &size) == 0;
}

pid_t Pty::foreground_group() const { return master_ >= 0 ? tcgetpgrp(master_) : -1; }

// Repeat calls do nothing because master_ becomes -1, so the destructor after an explicit hang-up
// does not signal twice.
void Pty::hang_up() {
    if (master_ < 0) return;
    // Read before close, because tcgetpgrp needs the open descriptor.
    pid_t foreground = foreground_group();
    close(master_);
    master_ = -1;
    process::StopPlan plan;
    plan.first_signal = SIGHUP;
    plan.grace_ms = kHangupGraceMs;
    // The foreground group is added only when it is known, that is, above zero.
    if (foreground > 0) plan.also_groups.push_back(foreground);
    plan.whole_session = true;
    process::stop(child_, std::move(plan));
}

}  // namespace term
