#pragma once
// The conversation files of the agents in the tabs, followed on a thread of their own: the UI
// thread only looks up what was read. A file is read when inotify tells it changed, at least
// every read_again_ms whatever else happens, and looked for until it exists. The same thread
// looks for the file a message sent from a tab went to (answers/searches.h).
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "answers/answers.h"
#include "answers/search.h"
#include "answers/wake.h"

namespace answers {

struct Source {
    Agent agent = Agent::Claude;
    std::string project_folder;
    std::string session_id;
    auto operator<=>(const Source&) const = default;
};

struct WatchTimes {
    // Each followed file is read again this often: inotify does not tell every change (a network
    // home, a folder above it moved away and made anew).
    int read_again_ms = 10'000;
    // A file or folder not there yet is looked for this often.
    int look_for_ms = 2'000;
    // An open search's folders are listed whole again this often, whatever inotify tells (a
    // change it missed, a folder made since); between, only the names inotify tells are looked
    // at. A message is judged unrecorded in the followed file 10 s after it was sent: a change
    // inotify missed is still found by then, while a folder of 10,000 conversations (40 ms to
    // list) costs under 1 % of a core.
    int search_again_ms = 5'000;
};

class Watch {
public:
    // `changed` is called on the watch's thread when what was read of a file changed, and when a
    // search found its file.
    explicit Watch(std::function<void()> changed, WatchTimes times = {});
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // The files to follow from now on; the others are let go.
    void follow(std::vector<Source> sources);
    // What was read of the source's file; none before its first read.
    std::shared_ptr<const Latest> latest(const Source& source) const;

    // The searches wanted from now on; the others are dropped with what they read.
    void search(std::vector<Search> searches);
    // The session id of the one file that records the search's message; none while no file or
    // more than one does. The search reads on once it found its file: a second file that records
    // the message later makes it none again.
    std::optional<std::string> found(const Search& search) const;

private:
    struct Followed;
    class Worker;
    void run();

    std::function<void()> changed_;
    const WatchTimes times_;
    mutable std::mutex mutex_;
    std::vector<Source> wanted_;
    bool wanted_changed_ = false;
    std::map<Source, std::shared_ptr<const Latest>> read_;
    std::vector<Search> searches_;
    bool searches_changed_ = false;
    std::map<Search, std::string> found_;
    // Also ends a read under way, between its blocks.
    std::atomic<bool> stop_{false};
    Wake wake_;
    std::thread thread_;
};

}  // namespace answers
