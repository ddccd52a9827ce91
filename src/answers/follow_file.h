#pragma once
// One conversation file followed as the agent appends to it: each read takes only what was added.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "answers/answers.h"
#include "clock/clock.h"

namespace answers {

class FollowFile {
public:
    // `stop`, when given, ends a read between its blocks once it is set; `clock` tells the time of
    // a read (an entry stamped after it is taken at it).
    FollowFile(Agent agent, std::filesystem::path path, const std::atomic<bool>* stop = nullptr,
               const app::Clock& clock = app::system_clock())
        : agent_(agent), path_(std::move(path)), stop_(stop), clock_(&clock) {}

    // Reads what was added since the last read: true when the latest changed. A file that is gone,
    // not a regular file or unreadable keeps what was read; one replaced or cut short is read anew.
    // What was added past kFirstRead is read as a first read is: only its last kFirstRead bytes.
    bool read();
    const Latest& latest() const { return latest_; }
    // How many times the file was read from a new start: a first read, another file at its path,
    // one cut short. What was taken from it before is not in it any more.
    std::uint64_t starts() const { return starts_; }
    const std::filesystem::path& path() const { return path_; }

    // Each entry as it is taken, for a reader that wants more than the latest.
    void on_entry(std::function<void(const Event&)> seen) { seen_ = std::move(seen); }

    // A conversation runs to tens of megabytes, mostly tool output; its latest answers are in its
    // last part. Lines past this long are left out (none that matters is).
    static constexpr std::size_t kFirstRead = 8 << 20;
    static constexpr std::size_t kLongestLine = 16 << 20;

    // Takes bytes as read from the file, whole lines as they come.
    void feed(std::string_view bytes);

private:
    // Reads on from the last kFirstRead bytes of a file of `size` (from its start when smaller).
    void start_at_end(std::uint64_t size);
    void take(std::string_view line, std::uint64_t place, std::uint64_t now);

    Agent agent_;
    std::filesystem::path path_;
    const std::atomic<bool>* stop_;
    const app::Clock* clock_;
    std::function<void(const Event&)> seen_;
    Latest latest_;
    CodexRates rates_;
    std::uint64_t offset_ = 0;   // how far the file was read
    std::uint64_t fed_ = 0;      // where the next byte fed stands in the file
    std::uint64_t line_at_ = 0;  // where the line in `partial_` starts
    dev_t dev_ = 0;
    ino_t inode_ = 0;
    bool opened_ = false;
    std::uint64_t starts_ = 0;
    std::string partial_;
    bool skipping_ = false;  // inside a line too long to keep, or cut at the start of a read
};

}  // namespace answers
