#pragma once
// Looks whether a program the agent opened holds the terminal (process::terminal_holders), only
// when the answer can change what is told: on output and once it stops, on keys, and while a
// program holds or may.
// Runs on the terminal's I/O thread. A reader of the terminal counts from a look that finds it
// waiting (process::Holder::waiting), and holds once it waits still a moment later: a short command
// that reads the terminal (a size query) never waits, however long a busy machine keeps it.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "process/terminal_holders.h"

namespace term {

class HolderWatch {
public:
    using Clock = std::chrono::steady_clock;
    // While a program holds the terminal or may; after keys; at most this often on output.
    static constexpr std::chrono::milliseconds kEvery{200};
    // Output after this long without any is looked at before it is judged: a program just opened
    // draws after a quiet spell.
    static constexpr std::chrono::milliseconds kQuiet{500};
    // At most this often while output goes on: a program opened meanwhile is found soon.
    static constexpr std::chrono::milliseconds kOnOutputEvery{1000};
    static constexpr std::chrono::milliseconds kStays{1000};

    struct Found {
        bool held = false;           // a program has stayed kStays, waiting at both ends of it
        bool pending = false;        // one is there that has not held yet
        bool seen_again = false;     // such a one was there at the look before too: keys go to it
        std::uint64_t since_ms = 0;  // when the first of them started (ms since the epoch)
        // None now, one held at the look before: what is read until the next look (kEvery later)
        // may be what it wrote as it ended.
        bool gone = false;
        bool any() const { return held || pending; }
    };

    // `master`: the controlling side of the terminal; `shell`: the process started on it.
    HolderWatch(int master, pid_t shell);
    // Keys went to the program: a look follows kEvery later, when what they open has started.
    void keyed(Clock::time_point now);
    // Output was read.
    void saw_output(Clock::time_point now) { output_ = now; }
    // Whether a look is due now, with output waiting to be read (`output`) or not.
    bool due(Clock::time_point now, bool output) const;
    // Milliseconds until a look falls due without output (-1: none).
    int due_in_ms(Clock::time_point now) const;
    Found look(Clock::time_point now, const process::AgentMark& agent);
    const Found& found() const { return found_; }
    // Looks made in this process, for tests and measurements.
    static std::uint64_t looks();

private:
    // When a look falls due without output; none: never.
    std::optional<Clock::time_point> next() const;

    struct Seen {
        pid_t pid;
        std::uint64_t started_ms;
        Clock::time_point since;  // the look that first found it waiting
        bool held;
    };
    int master_;
    pid_t shell_;
    dev_t tty_ = 0;
    bool known_tty_ = false;
    std::vector<Seen> seen_;
    std::optional<Clock::time_point> look_, output_, keys_;  // the last look, output; keys since the look
    Found found_;
};

}  // namespace term
