#pragma once
// The folders whose changes wake the answer watch, watched through inotify by their paths. A
// folder moved away or deleted is watched again by its path at once; one that is not there (yet)
// is tried again at each want().
#include <filesystem>
#include <map>
#include <set>

namespace answers {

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
    // The folders changed since the last call: told by inotify, or newly watched (what is in them
    // was never read while it was not).
    std::set<std::filesystem::path> changed();
    bool pending() const { return !changed_.empty(); }

private:
    void watch(const std::filesystem::path& folder, int& wd);
    void let_go(int wd);

    int fd_ = -1;
    std::map<std::filesystem::path, int> watches_;  // each wanted folder's watch; -1 when none
    std::set<std::filesystem::path> changed_;
};

}  // namespace answers
