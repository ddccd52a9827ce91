/*
 * Decides when to look for a program holding the terminal, and makes the look. next() folds three
 * timers into the earliest: kEvery after the last look while something is found or just gone,
 * kEvery after keys, and kQuiet after output stops. due() adds looks driven by output. look()
 * keeps seen_ across looks, so a holder counts as held only once it is still there and waiting
 * kStays after the look that first found it waiting, and found_ sums this up for the callers.
 */
#include "term/holder_watch.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace term {

namespace {
std::atomic<std::uint64_t> looks_made{0};
}  // namespace

HolderWatch::HolderWatch(int master, pid_t shell) : master_(master), shell_(shell) {
    char name[128];
    struct stat st {};
    // The device number of the terminal's other side is what holders are matched by; if it cannot
    // be had, known_tty_ stays false and every look finds nothing.
    if (ptsname_r(master, name, sizeof name) == 0 && ::stat(name, &st) == 0) {
        tty_ = st.st_rdev;
        known_tty_ = true;
    }
}

void HolderWatch::keyed(Clock::time_point now) {
    if (!keys_) keys_ = now;
}

std::optional<HolderWatch::Clock::time_point> HolderWatch::next() const {
    std::optional<Clock::time_point> at;
    const auto consider = [&](Clock::time_point t) {
        if (!at || t < *at) at = t;
    };
    // Before any look, time_point::min makes the look due at once.
    if (found_.any() || found_.gone) consider(look_ ? *look_ + kEvery : Clock::time_point::min());
    if (keys_) consider(*keys_ + kEvery);
    // Once output stops, what drew it last is looked at: a program opened in the middle of it.
    if (output_ && (!look_ || *look_ < *output_)) consider(std::max(*output_ + kQuiet, look_ ? *look_ + kEvery : *output_));
    return at;
}

bool HolderWatch::due(Clock::time_point now, bool output) const {
    if (auto at = next(); at && now >= *at) return true;
    if (!output) return false;
    if (!look_) return true;
    // Output after a quiet spell is looked at once kEvery has passed since the last look; during a
    // stream only every kOnOutputEvery.
    const bool quiet = !output_ || now - *output_ >= kQuiet;
    return now - *look_ >= (quiet ? kEvery : kOnOutputEvery);
}

int HolderWatch::due_in_ms(Clock::time_point now) const {
    const auto at = next();
    if (!at) return -1;
    if (now >= *at) return 0;
    // Rounded up, so a wait of this long never ends before the look is due.
    return int(std::chrono::ceil<std::chrono::milliseconds>(*at - now).count());
}

HolderWatch::Found HolderWatch::look(Clock::time_point now, const process::AgentMark& agent) {
    look_ = now;
    keys_.reset();
    ++looks_made;
    std::vector<process::Holder> holders;
    if (known_tty_) holders = process::terminal_holders(shell_, tcgetpgrp(master_), tty_, agent);
    std::vector<Seen> still;
    for (const process::Holder& h : holders) {
        auto before = std::find_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.pid == h.pid; });
        if (before == seen_.end()) {
            // A holder not waiting yet is not kept: it starts counting at the first look that
            // finds it waiting.
            if (h.waiting) still.push_back({h.pid, h.started_ms, now, false});
            continue;
        }
        // Once held, it stays held while it remains a holder. Example: first found waiting at 0s;
        // a look at 0.8s leaves it pending, and a look at 1.2s that finds it waiting makes it
        // held.
        const bool held = before->held || (h.waiting && now - before->since >= kStays);
        still.push_back({h.pid, h.started_ms, before->since, held});
    }
    // A holder missing from this look is dropped; if it comes back it starts over.
    seen_ = std::move(still);
    const bool held_before = found_.held;
    found_ = {};
    for (const Seen& s : seen_) {
        (s.held ? found_.held : found_.pending) = true;
        // Entries carried from an earlier look have an older since.
        if (s.since < now) found_.seen_again = true;
        if (!found_.since_ms || s.started_ms < found_.since_ms) found_.since_ms = s.started_ms;
    }
    // True only at the first look that finds none after one held; the next look clears it, and
    // next() stops scheduling.
    found_.gone = held_before && !found_.any();
    return found_;
}

std::uint64_t HolderWatch::looks() { return looks_made.load(); }

}  // namespace term
