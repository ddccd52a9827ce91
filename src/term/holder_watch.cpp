#include "term/holder_watch.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "process/terminal_holders.h"

namespace term {

HolderWatch::HolderWatch(int master, pid_t shell) : master_(master), shell_(shell) {
    char name[128];
    struct stat st {};
    if (ptsname_r(master, name, sizeof name) == 0 && ::stat(name, &st) == 0) {
        tty_ = st.st_rdev;
        known_tty_ = true;
    }
}

int HolderWatch::due_in_ms(Clock::time_point now) const {
    if (now >= next_) return 0;
    return int(std::chrono::ceil<std::chrono::milliseconds>(next_ - now).count());
}

bool HolderWatch::look(Clock::time_point now) {
    if (now < next_) return held_;
    next_ = now + kEvery;
    std::vector<pid_t> holders;
    if (known_tty_) holders = process::terminal_holders(shell_, tcgetpgrp(master_), tty_);
    std::vector<Seen> still;
    for (pid_t pid : holders) {
        auto before = std::find_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.pid == pid; });
        still.push_back({pid, before != seen_.end() ? before->since : now});
    }
    seen_ = std::move(still);
    held_ = std::any_of(seen_.begin(), seen_.end(), [&](const Seen& s) { return now - s.since >= kStays; });
    return held_;
}

void HolderWatch::reset() {
    seen_.clear();
    next_ = Clock::time_point::min();
    held_ = false;
}

}  // namespace term
