#include "answers/searches.h"

#include <algorithm>
#include <utility>

#include "codex/codex.h"
#include "context/context.h"

namespace answers {

namespace {

// Claude's files changed kSlackMs before the message was sent may record it; Codex's are listed
// as find_new_session lists them.
constexpr std::uint64_t kCodexFileSlackMs = 5'000;

bool known(const Search& search, std::string_view id) {
    return std::find(search.known.begin(), search.known.end(), id) != search.known.end();
}

// What a search needs kept of a file: what was written from a little before its message on.
std::uint64_t needs_from(const Search& search) { return search.sent_ms > kSlackMs ? search.sent_ms - kSlackMs : 0; }

// What the files said is kept from this long before the earliest message searched for: a search
// for a message sent moments before another's (from another tab) takes up what was read.
constexpr std::uint64_t kKeptBeforeMs = 60'000;

}  // namespace

struct Searches::Folder {
    Folder(Agent agent, const std::filesystem::path& path) : agent(agent), listing(path) {}
    Agent agent;
    Listing listing;
    // The readers of the files that may record a message searched for, by name.
    std::map<std::string, std::unique_ptr<FileSaid>> files;
    bool all_due = true;          // to be listed whole
    std::set<std::string> told;   // names inotify told, to be looked at
    std::set<std::string> due;    // names to be read
    bool used = false;            // an open search looks here
    Steady::time_point unused_since{};
    bool busy() const { return all_due || !told.empty() || !due.empty(); }
};

Searches::Searches(const std::atomic<bool>* stop, std::chrono::milliseconds full_pass)
    : stop_(stop), full_pass_(full_pass) {}

Searches::~Searches() = default;

std::vector<std::filesystem::path> Searches::folders_of(const Search& search) const {
    if (search.agent == Agent::Codex) {
        const auto home = codex::home();
        return home ? codex::recent_day_dirs(*home / "sessions", kCodexDays) : std::vector<std::filesystem::path>{};
    }
    const auto dir = context::sessions_dir(search.project_folder);
    return dir ? std::vector{*dir} : std::vector<std::filesystem::path>{};
}

void Searches::want(const std::vector<Search>& searches, Steady::time_point now) {
    std::map<Search, Open> kept;
    for (const Search& search : searches) {
        auto it = open_.find(search);
        if (it != open_.end())
            kept.emplace(search, std::move(it->second));
        else
            kept.emplace(search, Open{folders_of(search)});
    }
    open_ = std::move(kept);
    use_folders(now);
    // What no open search needs any more.
    for (auto& [path, folder] : folders_) {
        if (!folder->used) continue;
        const std::uint64_t from = keep_from(path);
        for (auto& [name, file] : folder->files) file->forget_before(from);
    }
    if (open_.empty())
        next_pass_ = Steady::time_point::max();
    else if (next_pass_ == Steady::time_point::max())
        next_pass_ = now + full_pass_;
}

void Searches::use_folders(Steady::time_point now) {
    std::map<std::filesystem::path, Agent> used;
    for (const auto& [search, open] : open_)
        for (const auto& folder : open.folders) used.emplace(folder, search.agent);
    for (auto it = folders_.begin(); it != folders_.end();) {
        Folder& folder = *it->second;
        if (used.contains(it->first)) {
            ++it;
            continue;
        }
        if (folder.used) {
            // Not watched from now on: what changes meanwhile is found by listing it whole.
            folder.used = false;
            folder.unused_since = now;
            folder.told.clear();
            folder.due.clear();
        }
        if (now - folder.unused_since >= kKeep)
            it = folders_.erase(it);
        else
            ++it;
    }
    for (const auto& [path, agent] : used) {
        auto& slot = folders_[path];
        if (!slot) slot = std::make_unique<Folder>(agent, path);
        if (!slot->used) slot->all_due = true;
        slot->used = true;
    }
}

std::uint64_t Searches::keep_from(const std::filesystem::path& folder) const {
    std::uint64_t from = UINT64_MAX;
    for (const auto& [search, open] : open_)
        if (std::find(open.folders.begin(), open.folders.end(), folder) != open.folders.end())
            from = std::min(from, needs_from(search));
    return from == UINT64_MAX || from < kKeptBeforeMs ? 0 : from - kKeptBeforeMs;
}

std::set<std::filesystem::path> Searches::folders() const {
    std::set<std::filesystem::path> out;
    for (const auto& [path, folder] : folders_)
        if (folder->used) out.insert(path);
    return out;
}

void Searches::changed(const std::map<std::filesystem::path, FolderChange>& changes) {
    for (const auto& [path, change] : changes) {
        auto it = folders_.find(path);
        if (it == folders_.end() || !it->second->used) continue;
        Folder& folder = *it->second;
        if (change.all)
            folder.all_due = true;
        else
            folder.told.insert(change.names.begin(), change.names.end());
    }
}

std::optional<std::string> Searches::candidate(const Search& search, Folder& folder, const std::string& name) {
    const Listing::Entry* entry = folder.listing.find(name);
    // Old files are passed over on their time, before anything is opened.
    const std::uint64_t slack = search.agent == Agent::Claude ? kSlackMs : kCodexFileSlackMs;
    if (!entry || entry->mtime_ms + slack < search.sent_ms) return std::nullopt;
    std::string id;
    if (search.agent == Agent::Claude) {
        id = name.substr(0, name.size() - 6);
        if (!context::session_safe(id)) return std::nullopt;
    } else {
        const codex::SessionMeta* meta = folder.listing.meta(name);
        if (!meta || meta->cwd != search.project_folder || !codex::safe(meta->id)) return std::nullopt;
        id = meta->id;
    }
    if (known(search, id) || (!search.named.empty() && id != search.named)) return std::nullopt;
    return id;
}

bool Searches::candidate_of_any(Folder& folder, const std::string& name) {
    const std::filesystem::path& path = folder.listing.folder();
    for (const auto& [search, open] : open_)
        if (std::find(open.folders.begin(), open.folders.end(), path) != open.folders.end() &&
            candidate(search, folder, name))
            return true;
    return false;
}

void Searches::weigh(const Search& search, Open& open, Folder& folder, const std::string& name, bool anew) {
    const std::filesystem::path path = folder.listing.folder() / name;
    if (anew) open.recording.erase(path);
    const auto id = candidate(search, folder, name);
    auto file = folder.files.find(name);
    if (!id || file == folder.files.end()) return;
    // Once recorded, it stays so while the file is the same, whatever was dropped of it since.
    if (records(search, file->second->first(), file->second->said())) open.recording[path] = *id;
}

void Searches::weigh_new(const Search& search, Open& open) {
    const std::uint64_t from = needs_from(search);
    for (const auto& path : open.folders) {
        Folder& folder = *folders_.at(path);
        for (const auto& [name, entry] : folder.listing.entries()) {
            if (!candidate(search, folder, name)) continue;
            auto file = folder.files.find(name);
            if (file == folder.files.end()) {
                folder.due.insert(name);
            } else if (file->second->kept_from() > from) {
                // A message older than what was kept: its file is read again from its last part.
                file->second->restart(keep_from(path));
                folder.due.insert(name);
            } else {
                weigh(search, open, folder, name, false);
            }
        }
    }
}

void Searches::read(Folder& folder, const std::string& name) {
    const std::filesystem::path path = folder.listing.folder() / name;
    const Listing::Entry* entry = folder.listing.find(name);
    if (!entry) {
        folder.files.erase(name);
        for (auto& [search, open] : open_) open.recording.erase(path);
        return;
    }
    auto it = folder.files.find(name);
    if (it == folder.files.end()) {
        if (!candidate_of_any(folder, name)) return;
        it = folder.files
                 .emplace(name, std::make_unique<FileSaid>(folder.agent, path, keep_from(folder.listing.folder()), stop_))
                 .first;
    }
    const FileSaid::Read read = it->second->read(entry->mtime_ms);
    if (!read.changed) return;
    for (auto& [search, open] : open_)
        if (std::find(open.folders.begin(), open.folders.end(), folder.listing.folder()) != open.folders.end())
            weigh(search, open, folder, name, read.anew);
}

bool Searches::work(Steady::time_point now, Steady::time_point until) {
    use_folders(now);
    if (now >= next_pass_) {
        next_pass_ = now + full_pass_;
        // A new day folder of Codex's, a sessions folder made since.
        for (auto& [search, open] : open_) {
            auto folders = folders_of(search);
            if (folders != open.folders) {
                open.folders = std::move(folders);
                open.fresh = true;
            }
        }
        use_folders(now);
        for (auto& [path, folder] : folders_)
            if (folder->used) folder->all_due = true;
    }
    auto stopped = [&] { return stop_ && stop_->load(std::memory_order_relaxed); };
    for (auto& [path, folder] : folders_) {
        if (!folder->used || stopped()) continue;
        if (std::exchange(folder->all_due, false)) {
            folder->told.clear();
            const std::set<std::string> changed = folder->listing.list_all(stop_);
            folder->due.insert(changed.begin(), changed.end());
        } else if (!folder->told.empty()) {
            const std::set<std::string> changed = folder->listing.look(std::exchange(folder->told, {}));
            folder->due.insert(changed.begin(), changed.end());
        }
    }
    for (auto& [search, open] : open_)
        if (std::exchange(open.fresh, false)) {
            // Weighed anew against what was read: a file a changed day list no longer holds is out.
            open.recording.clear();
            weigh_new(search, open);
        }
    for (auto& [path, folder] : folders_) {
        while (!folder->due.empty()) {
            if (stopped()) return true;
            const std::string name = std::move(folder->due.extract(folder->due.begin()).value());
            read(*folder, name);
            if (Steady::now() >= until) {
                for (const auto& [other, f] : folders_)
                    if (f->busy()) return false;
                return true;
            }
        }
    }
    return true;
}

Searches::Steady::time_point Searches::next_pass() const { return next_pass_; }

bool Searches::settled(const Open& open) const {
    if (open.fresh) return false;
    for (const auto& path : open.folders)
        if (auto it = folders_.find(path); it != folders_.end() && it->second->busy()) return false;
    return true;
}

std::map<Search, std::optional<std::string>> Searches::found() const {
    std::map<Search, std::optional<std::string>> out;
    for (const auto& [search, open] : open_) {
        if (!settled(open)) continue;
        std::set<std::string> ids;
        for (const auto& [path, id] : open.recording) ids.insert(id);
        // Two files that record it: which one the tab's agent writes cannot be told.
        out[search] = ids.size() == 1 ? std::optional(*ids.begin()) : std::nullopt;
    }
    return out;
}

}  // namespace answers
