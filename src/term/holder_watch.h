#pragma once
// Looks, a few times a second and only while asked, whether a program the terminal's foreground
// job opened holds the terminal (process::terminal_holders). Runs on the terminal's I/O thread;
// a holder counts once it has stayed a moment, so that a short command the program runs with the
// terminal as its input (a size query, a clock read) is none.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace term {

class HolderWatch {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kEvery{200};
    static constexpr std::chrono::milliseconds kStays{1000};

    // `master`: the controlling side of the terminal; `shell`: the process started on it.
    HolderWatch(int master, pid_t shell);
    // Milliseconds until the next look is due (0: now).
    int due_in_ms(Clock::time_point now) const;
    // Looks when due; true while a holder has stayed on every look for kStays.
    bool look(Clock::time_point now);
    // Not asked any more: the next look starts afresh.
    void reset();

private:
    struct Seen {
        pid_t pid;
        Clock::time_point since;
    };
    int master_;
    pid_t shell_;
    dev_t tty_ = 0;
    bool known_tty_ = false;
    std::vector<Seen> seen_;
    Clock::time_point next_ = Clock::time_point::min();
    bool held_ = false;
};

}  // namespace term
