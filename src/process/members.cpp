#include "process/members.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace process {

namespace {

bool listed(const std::vector<pid_t>& ids, long id) {
    return std::any_of(ids.begin(), ids.end(), [id](pid_t x) { return x > 0 && x == id; });
}

}  // namespace

std::vector<pid_t> live_members(const std::vector<pid_t>& sessions, const std::vector<pid_t>& groups) {
    std::vector<pid_t> found;
    if (sessions.empty() && groups.empty()) return found;
    DIR* dir = opendir("/proc");
    if (!dir) return found;
    while (dirent* d = readdir(dir)) {
        char* end = nullptr;
        long pid = strtol(d->d_name, &end, 10);
        if (pid <= 0 || *end) continue;
        char path[64];
        snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        FILE* f = fopen(path, "re");
        if (!f) continue;
        char buf[512];
        size_t n = fread(buf, 1, sizeof buf - 1, f);
        fclose(f);
        buf[n] = 0;
        const char* close = strrchr(buf, ')');  // the name in parentheses may hold anything
        if (!close) continue;
        char state = 0;
        long ppid = 0, pgrp = 0, sid = 0;
        if (sscanf(close + 1, " %c %ld %ld %ld", &state, &ppid, &pgrp, &sid) != 4 || state == 'Z') continue;
        if (listed(sessions, sid) || listed(groups, pgrp)) found.push_back(static_cast<pid_t>(pid));
    }
    closedir(dir);
    return found;
}

}  // namespace process
