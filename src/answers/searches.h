#pragma once
// The searches open on the answer watch's thread, for the files the messages sent from tabs went
// to. The searches of one folder share it: it is listed whole once, then only the names inotify
// tells are looked at again, and each file that may record a message is read by one reader for
// all of them. A folder no search looks in any more is kept a while as it was read, unwatched:
// the next message's search reads only what changed since.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "answers/file_said.h"
#include "answers/folders.h"
#include "answers/listing.h"
#include "answers/search.h"

namespace answers {

class Searches {
public:
    using Steady = std::chrono::steady_clock;

    // Each folder searched is listed whole again every `full_pass`, whatever inotify tells.
    Searches(const std::atomic<bool>* stop, std::chrono::milliseconds full_pass);
    ~Searches();
    Searches(const Searches&) = delete;
    Searches& operator=(const Searches&) = delete;

    // The searches open from now on; the others are dropped.
    void want(const std::vector<Search>& searches, Steady::time_point now);
    // The folders the open searches look in, to be watched.
    std::set<std::filesystem::path> folders() const;
    // What changed in them.
    void changed(const std::map<std::filesystem::path, FolderChange>& changes);
    // Lists and reads what is due, until `until`: false when work is left for another call.
    bool work(Steady::time_point now, Steady::time_point until);
    // When the next full pass is due; max with no search open.
    Steady::time_point next_pass() const;

    // For each open search whose folders were read to the end of what is known to have changed:
    // the session id of the one file that records its message; none while no file or more than
    // one does.
    std::map<Search, std::optional<std::string>> found() const;

    // Codex keeps a day folder per day; a /resume goes on in the file of the day the session began.
    // This many of the newest cover a resume of any session of the last month of working days.
    static constexpr std::size_t kCodexDays = 30;
    // How long a folder no search looks in is kept as it was read.
    static constexpr std::chrono::seconds kKeep{60};

private:
    struct Folder;
    struct Open {
        std::vector<std::filesystem::path> folders;
        bool fresh = true;  // not yet weighed against what its folders' files said
        std::map<std::filesystem::path, std::string> recording = {};  // the files that record it, and their ids
    };

    std::vector<std::filesystem::path> folders_of(const Search& search) const;
    void use_folders(Steady::time_point now);
    // The session id of the file, when it may record the search's message.
    std::optional<std::string> candidate(const Search& search, Folder& folder, const std::string& name);
    bool candidate_of_any(Folder& folder, const std::string& name);
    void weigh_new(const Search& search, Open& open);
    // Reads the file at `name` again (or lets it go, gone); weighs it for each search there.
    void read(Folder& folder, const std::string& name);
    void weigh(const Search& search, Open& open, Folder& folder, const std::string& name, bool anew);
    bool settled(const Open& open) const;
    std::uint64_t keep_from(const std::filesystem::path& folder) const;

    const std::atomic<bool>* stop_;
    const std::chrono::milliseconds full_pass_;
    std::map<Search, Open> open_;
    std::map<std::filesystem::path, std::unique_ptr<Folder>> folders_;
    Steady::time_point next_pass_ = Steady::time_point::max();
};

}  // namespace answers
