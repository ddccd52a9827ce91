/*
 * Reads /proc once into pid, process group and session triples, skipping zombies and unreadable
 * entries. A snapshot can then be filtered by session or group ids.
 */
#include "process/members.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace process {

namespace {

bool listed(const std::vector<pid_t>& ids, pid_t id) {
    // Ids of zero or below never match, so a zero in a list cannot select processes whose group or
    // session reads as 0.
    return std::any_of(ids.begin(), ids.end(), [id](pid_t x) { return x > 0 && x == id; });
}

}  // namespace

std::vector<ProcessIds> live_processes() {
    std::vector<ProcessIds> found;
    DIR* dir = opendir("/proc");
    if (!dir) return found;
    while (dirent* d = readdir(dir)) {
        char* end = nullptr;
        long pid = strtol(d->d_name, &end, 10);
        // Skips entries that are not numbers, such as "self"; "12a" is rejected too, because end
        // must reach the terminator.
        if (pid <= 0 || *end) continue;
        char path[64];
        snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        FILE* f = fopen(path, "re");
        if (!f) continue;
        char buf[512];
        size_t n = fread(buf, 1, sizeof buf - 1, f);
        fclose(f);
        buf[n] = 0;
        // The fields after the last ')' are state, ppid, pgrp and session, in that order.
        const char* close = strrchr(buf, ')');  // the name in parentheses may hold anything
        if (!close) continue;
        char state = 0;
        long ppid = 0, pgrp = 0, sid = 0;
        if (sscanf(close + 1, " %c %ld %ld %ld", &state, &ppid, &pgrp, &sid) != 4 || state == 'Z') continue;
        found.push_back({static_cast<pid_t>(pid), static_cast<pid_t>(pgrp), static_cast<pid_t>(sid)});
    }
    closedir(dir);
    return found;
}

std::vector<pid_t> members(const std::vector<ProcessIds>& processes, const std::vector<pid_t>& sessions,
                           const std::vector<pid_t>& groups) {
    std::vector<pid_t> found;
    for (const ProcessIds& p : processes)
        if (listed(sessions, p.session) || listed(groups, p.group)) found.push_back(p.pid);
    return found;
}

}  // namespace process
