#pragma once
// The conversation files of the agents in the tabs, followed on a thread of their own: the UI
// thread only looks up what was read. A file is read when it changes (inotify on its folder),
// and looked for until it exists.
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "answers/answers.h"

namespace answers {

struct Source {
    Agent agent = Agent::Claude;
    std::string project_folder;
    std::string session_id;
    auto operator<=>(const Source&) const = default;
};

class Watch {
public:
    // `changed` is called on the watch's thread when what was read of a file changed.
    explicit Watch(std::function<void()> changed);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // The files to follow from now on; the others are let go.
    void follow(std::vector<Source> sources);
    // What was read of the source's file; none before its first read.
    std::shared_ptr<const Latest> latest(const Source& source) const;

private:
    struct Followed;
    void run();
    void wake();

    std::function<void()> changed_;
    mutable std::mutex mutex_;
    std::vector<Source> wanted_;
    bool wanted_changed_ = false;
    bool stop_ = false;
    std::map<Source, std::shared_ptr<const Latest>> read_;
    int wake_fd_ = -1;
    std::thread thread_;
};

}  // namespace answers
