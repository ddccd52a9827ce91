#pragma once
// The folders whose changes wake the answer watch, watched through inotify by their paths. A
// folder moved away or deleted is watched again by its path at once; one that is not there (yet)
// is tried again at each want(). What changed is told by the names inotify gives, so that a
// folder of thousands of conversations is not listed again for one file written.
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace answers {

// What changed in one folder.
struct FolderChange {
    // Anything may have: events were dropped, or the folder was not watched until now (or was
    // moved, and what is at its path now is another).
    bool all = false;
    std::set<std::string> names = {};  // else these entries: written, made, moved or gone
    bool operator==(const FolderChange&) const = default;
    bool has(const std::string& name) const { return all || names.contains(name); }
};

class Folders {
public:
    Folders();
    ~Folders();
    Folders(const Folders&) = delete;
    Folders& operator=(const Folders&) = delete;

    // What poll() waits on for POLLIN; -1 when inotify is out of reach (no descriptor left).
    int fd() const { return fd_; }

    // The folders to watch from now on; the others are let go.
    void want(const std::set<std::filesystem::path>& folders);
    bool all_watched() const;
    // Watches the folder again by its path: a folder above it moved away tells nothing.
    void renew(const std::filesystem::path& folder);
    // Takes the events waiting, once poll() says there are.
    void read_events();
    // What changed in each folder since the last call.
    std::map<std::filesystem::path, FolderChange> changed();
    bool pending() const { return !changed_.empty(); }

    // Past this many names in one folder, listing it whole costs no more than looking at each.
    static constexpr std::size_t kMostNames = 1'000;

private:
    void watch(const std::filesystem::path& folder, int& wd);
    void let_go(int wd);
    void all(const std::filesystem::path& folder) { changed_[folder] = {.all = true}; }
    void name(const std::filesystem::path& folder, std::string name);

    int fd_ = -1;
    std::map<std::filesystem::path, int> watches_;  // each wanted folder's watch; -1 when none
    std::map<std::filesystem::path, FolderChange> changed_;
};

}  // namespace answers
