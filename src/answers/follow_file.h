#pragma once
// One conversation file followed as the agent appends to it: each read takes only what was added.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "answers/answers.h"

namespace answers {

class FollowFile {
public:
    FollowFile(Agent agent, std::filesystem::path path) : agent_(agent), path_(std::move(path)) {}

    // Reads what was added since the last read: true when the latest changed. A file that is gone,
    // not a regular file or unreadable keeps what was read; one replaced or cut short is read anew.
    bool read();
    const Latest& latest() const { return latest_; }
    const std::filesystem::path& path() const { return path_; }

    // A conversation runs to tens of megabytes, mostly tool output; its latest answers are in its
    // last part. Lines past this long are left out (none that matters is).
    static constexpr std::size_t kFirstRead = 8 << 20;
    static constexpr std::size_t kLongestLine = 16 << 20;

    // Takes bytes as read from the file, whole lines as they complete.
    void feed(std::string_view bytes);

private:
    void restart(bool in_a_line);
    void take(std::string_view line);

    Agent agent_;
    std::filesystem::path path_;
    Latest latest_;
    CodexRates rates_;
    std::uint64_t offset_ = 0;
    dev_t dev_ = 0;
    ino_t inode_ = 0;
    bool opened_ = false;
    std::string partial_;
    bool skipping_ = false;  // inside a line too long to keep, or cut at the first read
};

}  // namespace answers
