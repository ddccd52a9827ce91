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

struct Watch::Open {
    std::unique_ptr<Searching> searching;     // none once it found its file
    bool all_due = true;                      // every folder listed again
    std::set<std::filesystem::path> changed;  // only these
    Steady::time_point next_pass{};
};

// The watch's thread and what only it touches.
class Watch::Worker {
public:
    explicit Worker(Watch& watch) : watch_(watch) {}
    void run();

private:
    void take_wanted();
    void mark_due(Steady::time_point now);
    void read_files(Steady::time_point now);
    void pass_searches(Steady::time_point now);
    // Watches the folders wanted now; how long to wait for them.
    int wait_ms(Steady::time_point now);
    bool wanted(const Source& source) const;

    Watch& watch_;
    const WatchTimes& times_ = watch_.times_;
    Folders folders_;
    std::map<Source, Followed> followed_;
    std::map<Search, Open> open_;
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
        take_wanted();
        const Steady::time_point now = Steady::now();
        mark_due(now);
        read_files(now);
        pass_searches(now);
        std::array<pollfd, 2> fds{{{watch_.wake_.fd(), POLLIN, 0}, {folders_.fd(), POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), wait_ms(now)) <= 0) continue;
        if (fds[0].revents & POLLIN) watch_.wake_.drain();
        if (fds[1].revents & POLLIN) folders_.read_events();
    }
}

void Watch::Worker::take_wanted() {
    std::lock_guard lock(watch_.mutex_);
    if (std::exchange(watch_.wanted_changed_, false)) {
        std::map<Source, Followed> kept;
        for (const Source& source : watch_.wanted_) {
            auto it = followed_.find(source);
            kept.emplace(source, it == followed_.end() ? Followed{} : std::move(it->second));
        }
        followed_ = std::move(kept);
    }
    if (std::exchange(watch_.searches_changed_, false)) {
        std::map<Search, Open> kept;
        for (const Search& search : watch_.searches_) {
            auto it = open_.find(search);
            Open& o = kept[search];
            if (it != open_.end())
                o = std::move(it->second);
            else
                o.searching = std::make_unique<Searching>(search, &watch_.stop_);
        }
        open_ = std::move(kept);
    }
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
    const std::set<std::filesystem::path> changed = folders_.changed();
    for (auto& [source, f] : followed_)
        if (f.file && changed.contains(f.file->path().parent_path())) f.dirty = true;
    for (auto& [search, o] : open_) {
        if (!o.searching) continue;
        if (now >= o.next_pass) o.all_due = true;
        for (const auto& folder : o.searching->folders())
            if (changed.contains(folder)) o.changed.insert(folder);
    }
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

void Watch::Worker::pass_searches(Steady::time_point now) {
    for (auto& [search, o] : open_) {
        if (watch_.stop_) return;
        if (!o.searching || (!o.all_due && o.changed.empty())) continue;
        std::optional<std::string> id;
        if (std::exchange(o.all_due, false)) {
            o.next_pass = now + std::chrono::milliseconds(times_.search_again_ms);
            id = o.searching->pass();
        } else {
            // Another agent busy in one of the folders lists that one again, not all of them.
            id = o.searching->pass(&o.changed);
        }
        o.changed.clear();
        if (!id) continue;
        // What it read is of no more use.
        o.searching.reset();
        {
            std::lock_guard lock(watch_.mutex_);
            const auto& searches = watch_.searches_;
            if (std::find(searches.begin(), searches.end(), search) != searches.end()) watch_.found_[search] = *id;
        }
        if (watch_.changed_) watch_.changed_();
    }
}

int Watch::Worker::wait_ms(Steady::time_point now) {
    // Watched before the wait: a search knows its folders once it listed them.
    bool looking = false;
    std::set<std::filesystem::path> folders;
    for (const auto& [source, f] : followed_) {
        if (f.file)
            folders.insert(f.file->path().parent_path());
        else
            looking = true;
    }
    for (const auto& [search, o] : open_)
        if (o.searching) folders.insert(o.searching->folders().begin(), o.searching->folders().end());
    folders_.want(folders);
    looking = looking || !folders_.all_watched();

    Steady::time_point next = Steady::time_point::max();
    for (const auto& [source, f] : followed_)
        if (f.file) next = std::min(next, f.next_read);
    for (const auto& [search, o] : open_)
        if (o.searching) next = std::min(next, o.next_pass);
    if (looking) next = std::min(next, now + std::chrono::milliseconds(times_.look_for_ms));
    // A folder watched just now may hold what was written before: read at once.
    if (folders_.pending()) next = now;
    const int ms = ms_until(next, Steady::now());
    // Nothing can wake this thread: it looks at the stop flag by itself.
    if (watch_.wake_.fd() < 0) return ms < 0 ? Wake::kNoneMs : std::min(ms, Wake::kNoneMs);
    return ms;
}

}  // namespace answers
