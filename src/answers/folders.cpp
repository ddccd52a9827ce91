#include "answers/folders.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

#include <utility>

namespace answers {

namespace {
// A file written, made, or gone (a search's candidate); the folder itself moved away or gone.
constexpr std::uint32_t kMask = IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM |
                                IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;
}  // namespace

Folders::Folders() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

Folders::~Folders() {
    if (fd_ >= 0) ::close(fd_);
}

void Folders::let_go(int wd) {
    if (wd < 0) return;
    // Two paths to one folder share its watch.
    for (const auto& [folder, other] : watches_)
        if (other == wd) return;
    inotify_rm_watch(fd_, wd);
}

void Folders::watch(const std::filesystem::path& folder, int& wd) {
    const int old = wd;
    wd = fd_ >= 0 ? inotify_add_watch(fd_, folder.c_str(), kMask) : -1;
    if (wd == old) return;
    let_go(old);
    if (wd >= 0) all(folder);
}

void Folders::name(const std::filesystem::path& folder, std::string name) {
    FolderChange& change = changed_[folder];
    if (change.all) return;
    change.names.insert(std::move(name));
    if (change.names.size() > kMostNames) change = {.all = true};
}

void Folders::want(const std::set<std::filesystem::path>& folders) {
    for (auto it = watches_.begin(); it != watches_.end();) {
        if (folders.contains(it->first)) {
            ++it;
            continue;
        }
        const int wd = it->second;
        it = watches_.erase(it);
        let_go(wd);
    }
    for (const auto& folder : folders) {
        auto [it, fresh] = watches_.try_emplace(folder, -1);
        if (it->second < 0) watch(folder, it->second);
    }
}

bool Folders::all_watched() const {
    for (const auto& [folder, wd] : watches_)
        if (wd < 0) return false;
    return true;
}

void Folders::renew(const std::filesystem::path& folder) {
    if (auto it = watches_.find(folder); it != watches_.end()) watch(folder, it->second);
}

void Folders::read_events() {
    if (fd_ < 0) return;
    alignas(inotify_event) char buffer[16 * 1024];
    std::set<int> lost;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0) break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            // Events were dropped: any folder may have changed.
            if (event->mask & IN_Q_OVERFLOW)
                for (const auto& [folder, wd] : watches_) all(folder);
            // The watch follows a folder moved elsewhere, or is gone with it.
            if (event->mask & (IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED)) lost.insert(event->wd);
            if (!event->len) continue;
            // The name is padded with NULs to its length.
            const std::string named(event->name, ::strnlen(event->name, event->len));
            for (const auto& [folder, wd] : watches_)
                if (wd == event->wd) name(folder, named);
        }
    }
    // Watched again by path at once; what is found there is new.
    for (auto& [folder, wd] : watches_) {
        if (wd < 0 || !lost.contains(wd)) continue;
        const int stale = wd;
        wd = -1;
        let_go(stale);
        watch(folder, wd);
        all(folder);
    }
}

std::map<std::filesystem::path, FolderChange> Folders::changed() { return std::exchange(changed_, {}); }

}  // namespace answers
