/*
 * Finds, for one Search, the single conversation file that records its message. pass takes the
 * folders (Codex's newest day folders, or the project's Claude sessions folder), lists the files
 * written recently enough, and keeps a Candidate per file whose reader tests each entry with
 * records. Candidates last across passes, and a pass given a set of changed folders lists only
 * those. Codex files of another project, or with an unreadable first line, are remembered so they
 * are not opened again.
 */
#include "answers/search.h"

#include <algorithm>

#include "codex/codex.h"
#include "context/context.h"
#include "safe_file/safe_file.h"

namespace answers {

namespace {

// Claude's files changed kSlackMs before the message was sent may record it; Codex's are listed
// as find_new_session lists them.
constexpr std::uint64_t kCodexFileSlackMs = 5'000;

bool known(const Search& search, std::string_view id) {
    return std::find(search.known.begin(), search.known.end(), id) != search.known.end();
}

}  // namespace

std::vector<std::filesystem::path> Searching::all_folders() const {
    if (search_.agent == Agent::Codex) {
        const auto home = codex::home();
        return home ? codex::recent_day_dirs(*home / "sessions", kCodexDays) : std::vector<std::filesystem::path>{};
    }
    const auto dir = context::sessions_dir(search_.project_folder);
    return dir ? std::vector{*dir} : std::vector<std::filesystem::path>{};
}

std::optional<std::string> Searching::claude_id(std::string_view name) const {
    if (!name.ends_with(".jsonl")) return std::nullopt;
    const std::string_view id = name.substr(0, name.size() - 6);
    // The id is the name without ".jsonl", whose length is the 6 cut off.
    if (!context::session_safe(id) || known(search_, id)) return std::nullopt;
    return std::string(id);
}

std::optional<std::string> Searching::codex_id(const std::filesystem::path& file, std::uint64_t mtime) {
    if (!file.filename().string().ends_with(".jsonl") || other_projects_.contains(file)) return std::nullopt;
    if (auto it = candidates_.find(file); it != candidates_.end()) return it->second.id;
    // A first line not written whole yet is read again once the file changed.
    if (auto it = unreadable_.find(file); it != unreadable_.end() && it->second == mtime) return std::nullopt;
    const auto meta = codex::session_meta(file);
    if (!meta) {
        unreadable_[file] = mtime;
        return std::nullopt;
    }
    unreadable_.erase(file);
    // A file of another project, or with an unsafe or known id, goes into other_projects_, and the
    // check above passes over it from then on.
    if (meta->cwd != search_.project_folder || !codex::safe(meta->id) || known(search_, meta->id)) {
        other_projects_.insert(file);
        return std::nullopt;
    }
    return meta->id;
}

void Searching::list(const std::filesystem::path& folder, std::map<std::filesystem::path, Listed>& out) {
    const std::uint64_t slack = search_.agent == Agent::Claude ? kSlackMs : kCodexFileSlackMs;
    safe_file::FolderScan scan(folder);
    while (auto name = scan.next()) {
        // Old files are passed over on their metadata, before anything is opened.
        const auto mtime = scan.regular_mtime_ms();
        // With Claude's 2'000 ms slack and sent_ms 100'000, a file last written at 97'999 is
        // skipped.
        if (!mtime || *mtime + slack < search_.sent_ms) continue;
        std::filesystem::path file = folder / *name;
        auto id = search_.agent == Agent::Claude ? claude_id(*name) : codex_id(file, *mtime);
        if (id) out.emplace(std::move(file), Listed{std::move(*id), *mtime});
    }
}

std::optional<std::string> Searching::pass(const std::set<std::filesystem::path>* changed) {
    // A pass without a changed set, or one before any folders are known, takes the folders again;
    // a changed set limits listing to those folders.
    if (!changed || folders_.empty()) folders_ = all_folders();
    std::set<std::filesystem::path> scanned;
    std::map<std::filesystem::path, Listed> listed;
    for (const auto& folder : folders_)
        if (!changed || changed->contains(folder)) {
            scanned.insert(folder);
            list(folder, listed);
        }
    // A file gone (or renamed, or in a folder no longer among the newest) records nothing any more.
    std::erase_if(candidates_, [&](const auto& entry) {
        const auto folder = entry.first.parent_path();
        return std::find(folders_.begin(), folders_.end(), folder) == folders_.end() ||
               (scanned.contains(folder) && !listed.contains(entry.first));
    });
    for (auto& [file, listing] : listed) {
        // try_emplace keeps an existing candidate and its reader, and only the id and mtime are
        // refreshed.
        auto [it, fresh] = candidates_.try_emplace(file);
        Candidate& candidate = it->second;
        candidate.id = std::move(listing.id);
        candidate.mtime_ms = listing.mtime_ms;
        if (fresh) {
            candidate.file.emplace(search_.agent, file, stop_);
            candidate.file->on_entry([this, &candidate](const Event& entry) {
                // records is set once any entry matches, and from then on the file is no longer
                // read.
                if (records(search_, entry, candidate.mtime_ms)) candidate.records = true;
            });
        }
        if (!candidate.records) candidate.file->read();
        // Stopping ends the pass with none, and candidates already read keep what they found.
        if (stop_ && stop_->load(std::memory_order_relaxed)) return std::nullopt;
    }
    // Two files that record it: which one the tab's agent writes cannot be told.
    const Candidate* recording = nullptr;
    for (const auto& [file, candidate] : candidates_) {
        if (!candidate.records) continue;
        // A second recording candidate gives none, so an id comes back only when exactly one file
        // records the message.
        if (recording) return std::nullopt;
        recording = &candidate;
    }
    if (!recording) return std::nullopt;
    return recording->id;
}

}  // namespace answers
