#include "answers/watch.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <set>
#include <utility>

#include "answers/folders.h"
#include "answers/follow_file.h"
#include "answers/searches.h"
#include "codex/codex.h"
#include "context/context.h"

namespace answers {

namespace {

using Steady = std::chrono::steady_clock;

std::optional<std::filesystem::path> path_of(const Source& source) {
    if (source.agent == Agent::Claude) {
        if (!context::session_safe(source.session_id)) return std::nullopt;
        auto dir = context::sessions_dir(source.project_folder);
        if (!dir) return std::nullopt;
        return *dir / (source.session_id + ".jsonl");
    }
    return codex::session_file(source.session_id);
}

// Takes the list wanted from now on; what was kept for one no longer in it goes. False when
// nothing changed.
template <class Key, class Kept>
bool replace(std::vector<Key>& wanted, std::vector<Key>&& next, std::map<Key, Kept>& kept) {
    if (next == wanted) return false;
    wanted = std::move(next);
    std::erase_if(
        kept, [&](const auto& entry) { return std::find(wanted.begin(), wanted.end(), entry.first) == wanted.end(); });
    return true;
}

// poll()'s time-out until `when`: rounded up, so that it never wakes just before it.
int ms_until(Steady::time_point when, Steady::time_point now) {
    if (when == Steady::time_point::max()) return -1;
    if (when <= now) return 0;
    return int(std::min<std::int64_t>(std::chrono::ceil<std::chrono::milliseconds>(when - now).count(), INT_MAX));
}

}  // namespace

struct Watch::Followed {
    std::optional<FollowFile> file;
    bool dirty = true;
    Steady::time_point next_read{};
    Steady::time_point next_look{};  // while its path is not known
};

// The watch's thread and what only it touches.
class Watch::Worker {
public:
    // Without inotify, listing again is all there is.
    explicit Worker(Watch& watch)
        : watch_(watch),
          searches_(&watch.stop_, std::chrono::milliseconds(folders_.fd() >= 0 ? times_.search_again_ms
                                                                                : times_.look_for_ms)) {}
    void run();

    // A search's work (a folder of thousands of files read for the first time) is done in steps
    // of this long, with the followed files read between them.
    static constexpr std::chrono::milliseconds kStep{50};

private:
    void take_wanted(Steady::time_point now);
    // Watches the folders wanted now; whether all are.
    bool watch_folders();
    void mark_due(Steady::time_point now);
    void read_files(Steady::time_point now);
    // Tells what the searches found now.
    void tell_found();
    // How long to wait for a change.
    int wait_ms(Steady::time_point now, bool looking);
    bool wanted(const Source& source) const;

    Watch& watch_;
    const WatchTimes& times_ = watch_.times_;
    Folders folders_;
    std::map<Source, Followed> followed_;
    Searches searches_;
    std::optional<Steady::time_point> held_since_;  // what was found is held back since
};

Watch::Watch(std::function<void()> changed, WatchTimes times) : changed_(std::move(changed)), times_(times) {
    thread_ = std::thread([this] { run(); });
}

Watch::~Watch() {
    stop_ = true;
    wake_.post();
    thread_.join();
}

void Watch::follow(std::vector<Source> sources) {
    {
        std::lock_guard lock(mutex_);
        if (!replace(wanted_, std::move(sources), read_)) return;
        wanted_changed_ = true;
    }
    wake_.post();
}

std::shared_ptr<const Latest> Watch::latest(const Source& source) const {
    std::lock_guard lock(mutex_);
    auto it = read_.find(source);
    return it == read_.end() ? nullptr : it->second;
}

void Watch::search(std::vector<Search> searches) {
    {
        std::lock_guard lock(mutex_);
        if (!replace(searches_, std::move(searches), found_)) return;
        searches_changed_ = true;
    }
    wake_.post();
}

std::optional<std::string> Watch::found(const Search& search) const {
    std::lock_guard lock(mutex_);
    auto it = found_.find(search);
    if (it == found_.end()) return std::nullopt;
    return it->second;
}

void Watch::run() { Worker(*this).run(); }

void Watch::Worker::run() {
    while (!watch_.stop_) {
        const Steady::time_point now = Steady::now();
        take_wanted(now);
        const bool all_watched = watch_folders();
        mark_due(now);
        read_files(now);
        const bool done = searches_.work(now, Steady::now() + kStep);
        // What was written while the searches read is weighed before anything is told found: a
        // second file that records a message is never missed for a moment. A folder written
        // without a pause still has it told within a second.
        folders_.read_events();
        if (!folders_.pending()) held_since_.reset();
        else if (!held_since_) held_since_ = Steady::now();
        if (!held_since_ || Steady::now() - *held_since_ >= std::chrono::seconds(1)) {
            tell_found();
            held_since_.reset();
        }
        const int wait = done ? wait_ms(now, !all_watched) : 0;
        std::array<pollfd, 2> fds{{{watch_.wake_.fd(), POLLIN, 0}, {folders_.fd(), POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), wait) <= 0) continue;
        if (fds[0].revents & POLLIN) watch_.wake_.drain();
        if (fds[1].revents & POLLIN) folders_.read_events();
    }
}

void Watch::Worker::take_wanted(Steady::time_point now) {
    std::lock_guard lock(watch_.mutex_);
    if (std::exchange(watch_.wanted_changed_, false)) {
        std::map<Source, Followed> kept;
        for (const Source& source : watch_.wanted_) {
            auto it = followed_.find(source);
            kept.emplace(source, it == followed_.end() ? Followed{} : std::move(it->second));
        }
        followed_ = std::move(kept);
    }
    if (std::exchange(watch_.searches_changed_, false)) searches_.want(watch_.searches_, now);
}

bool Watch::Worker::watch_folders() {
    bool looking = false;
    std::set<std::filesystem::path> folders = searches_.folders();
    for (const auto& [source, f] : followed_) {
        if (f.file)
            folders.insert(f.file->path().parent_path());
        else
            looking = true;
    }
    folders_.want(folders);
    return !looking && folders_.all_watched();
}

void Watch::Worker::mark_due(Steady::time_point now) {
    using std::chrono::milliseconds;
    for (auto& [source, f] : followed_) {
        if (!f.file && now >= f.next_look) {
            f.next_look = now + milliseconds(times_.look_for_ms);
            if (auto path = path_of(source)) f.file.emplace(source.agent, *path, &watch_.stop_);
        }
        // Read again by itself, with its folder watched again by path: a folder above it moved
        // away and made anew tells nothing.
        if (f.file && now >= f.next_read) {
            f.dirty = true;
            folders_.renew(f.file->path().parent_path());
        }
    }
    const std::map<std::filesystem::path, FolderChange> changed = folders_.changed();
    // Another agent writing beside it leaves a followed file alone.
    for (auto& [source, f] : followed_) {
        if (!f.file) continue;
        auto it = changed.find(f.file->path().parent_path());
        if (it != changed.end() && it->second.has(f.file->path().filename().string())) f.dirty = true;
    }
    searches_.changed(changed);
}

bool Watch::Worker::wanted(const Source& source) const {
    return std::find(watch_.wanted_.begin(), watch_.wanted_.end(), source) != watch_.wanted_.end();
}

void Watch::Worker::read_files(Steady::time_point now) {
    // Without inotify, reading again is all there is.
    const std::chrono::milliseconds again(folders_.fd() >= 0 ? times_.read_again_ms : times_.look_for_ms);
    for (auto& [source, f] : followed_) {
        if (watch_.stop_) return;
        if (!f.file || !f.dirty) continue;
        f.dirty = false;
        f.next_read = now + again;
        bool fresh = false;
        {
            std::lock_guard lock(watch_.mutex_);
            fresh = !watch_.read_.contains(source);
        }
        if (!f.file->read() && !fresh) continue;
        {
            std::lock_guard lock(watch_.mutex_);
            if (wanted(source)) watch_.read_[source] = std::make_shared<const Latest>(f.file->latest());
        }
        if (watch_.changed_) watch_.changed_();
    }
}

void Watch::Worker::tell_found() {
    bool told = false;
    {
        std::lock_guard lock(watch_.mutex_);
        const auto& wanted = watch_.searches_;
        for (auto& [search, id] : searches_.found()) {
            // Dropped meanwhile: forgotten.
            if (std::find(wanted.begin(), wanted.end(), search) == wanted.end()) continue;
            auto it = watch_.found_.find(search);
            if (id && (it == watch_.found_.end() || it->second != *id)) {
                watch_.found_[search] = *id;
                told = true;
            } else if (!id && it != watch_.found_.end()) {
                watch_.found_.erase(it);
                told = true;
            }
        }
    }
    if (told && watch_.changed_) watch_.changed_();
}

int Watch::Worker::wait_ms(Steady::time_point now, bool looking) {
    Steady::time_point next = searches_.next_pass();
    for (const auto& [source, f] : followed_)
        if (f.file) next = std::min(next, f.next_read);
    if (looking) next = std::min(next, now + std::chrono::milliseconds(times_.look_for_ms));
    // A folder watched just now may hold what was written before: read at once.
    if (folders_.pending()) next = now;
    const int ms = ms_until(next, Steady::now());
    // Nothing can wake this thread: it looks at the stop flag by itself.
    if (watch_.wake_.fd() < 0) return ms < 0 ? Wake::kNoneMs : std::min(ms, Wake::kNoneMs);
    return ms;
}

}  // namespace answers
