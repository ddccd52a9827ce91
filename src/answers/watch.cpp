#include "answers/watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <set>

#include "answers/follow_file.h"
#include "codex/codex.h"
#include "context/context.h"

namespace answers {

namespace {

// A file not found yet, or a folder that cannot be watched, is looked for this often.
constexpr int kLookForMs = 2'000;
// Folders whose changes inotify does not tell (a network home) are still read now and then.
constexpr int kReadAgainMs = 10'000;

std::optional<std::filesystem::path> path_of(const Source& source) {
    if (source.agent == Agent::Claude) {
        if (!context::session_safe(source.session_id)) return std::nullopt;
        auto dir = context::sessions_dir(source.project_folder);
        if (!dir) return std::nullopt;
        return *dir / (source.session_id + ".jsonl");
    }
    return codex::session_file(source.session_id);
}

}  // namespace

struct Watch::Followed {
    std::optional<FollowFile> file;
    int folder = -1;  // its folder's inotify watch
    bool dirty = true;
};

Watch::Watch(std::function<void()> changed) : changed_(std::move(changed)) {
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { run(); });
}

Watch::~Watch() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake();
    thread_.join();
    if (wake_fd_ >= 0) ::close(wake_fd_);
}

void Watch::wake() {
    const std::uint64_t one = 1;
    if (wake_fd_ >= 0) (void)!::write(wake_fd_, &one, sizeof one);
}

void Watch::follow(std::vector<Source> sources) {
    {
        std::lock_guard lock(mutex_);
        if (sources == wanted_) return;
        wanted_ = std::move(sources);
        wanted_changed_ = true;
        for (auto it = read_.begin(); it != read_.end();)
            it = std::find(wanted_.begin(), wanted_.end(), it->first) == wanted_.end() ? read_.erase(it) : std::next(it);
    }
    wake();
}

std::shared_ptr<const Latest> Watch::latest(const Source& source) const {
    std::lock_guard lock(mutex_);
    auto it = read_.find(source);
    return it == read_.end() ? nullptr : it->second;
}

void Watch::run() {
    const int notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    std::map<Source, Followed> followed;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stop_) break;
            if (wanted_changed_) {
                wanted_changed_ = false;
                std::map<Source, Followed> kept;
                for (const Source& source : wanted_) {
                    auto it = followed.find(source);
                    kept.emplace(source, it == followed.end() ? Followed{} : std::move(it->second));
                }
                // A folder no followed file is in any more is let go.
                std::set<int> used;
                for (const auto& [source, f] : kept) used.insert(f.folder);
                for (const auto& [source, f] : followed)
                    if (f.folder >= 0 && !used.contains(f.folder)) {
                        inotify_rm_watch(notify, f.folder);
                        used.insert(f.folder);
                    }
                followed = std::move(kept);
            }
        }
        bool looking = false;
        for (auto& [source, f] : followed) {
            if (!f.file) {
                if (auto path = path_of(source)) f.file.emplace(source.agent, *path);
            }
            if (f.file && f.folder < 0 && notify >= 0)
                f.folder = inotify_add_watch(notify, f.file->path().parent_path().c_str(),
                                             IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ONLYDIR);
            if (!f.file || f.folder < 0) looking = true;
            if (!f.file || !f.dirty) continue;
            f.dirty = false;
            bool fresh = false;
            {
                std::lock_guard lock(mutex_);
                fresh = !read_.contains(source);
            }
            if (!f.file->read() && !fresh) continue;
            {
                std::lock_guard lock(mutex_);
                if (std::find(wanted_.begin(), wanted_.end(), source) != wanted_.end())
                    read_[source] = std::make_shared<const Latest>(f.file->latest());
            }
            if (changed_) changed_();
        }

        std::array<pollfd, 2> fds{{{wake_fd_, POLLIN, 0}, {notify, POLLIN, 0}}};
        const int ready = ::poll(fds.data(), notify >= 0 ? 2 : 1, followed.empty() ? -1 : looking ? kLookForMs : kReadAgainMs);
        if (ready == 0) {
            for (auto& [source, f] : followed) f.dirty = true;
            continue;
        }
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            (void)!::read(wake_fd_, &count, sizeof count);
        }
        if (notify >= 0 && (fds[1].revents & POLLIN)) {
            alignas(inotify_event) char buffer[16 * 1024];
            std::set<int> fired;
            for (;;) {
                const ssize_t got = ::read(notify, buffer, sizeof buffer);
                if (got <= 0) break;
                for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    fired.insert(event->wd);
                    if (event->mask & IN_IGNORED)
                        for (auto& [source, f] : followed)
                            if (f.folder == event->wd) f.folder = -1;
                    at += ssize_t(sizeof(inotify_event) + event->len);
                }
            }
            for (auto& [source, f] : followed)
                if (fired.contains(f.folder) || f.folder < 0) f.dirty = true;
        }
    }
    if (notify >= 0) ::close(notify);
}

}  // namespace answers
