#pragma once
// What one conversation file said that a search looks for, read as the file grows and shared by
// every search of its folder: the first message or command it holds, and the messages and
// commands written since a time. Each byte is read once, whatever the searches that come and go.
#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>

#include "answers/follow_file.h"
#include "answers/search.h"

namespace answers {

class FileSaid {
public:
    // Keeps what was written from `keep_from_ms` on.
    FileSaid(Agent agent, std::filesystem::path path, std::uint64_t keep_from_ms, const std::atomic<bool>* stop);
    // Its reader holds on to it.
    FileSaid(const FileSaid&) = delete;
    FileSaid& operator=(const FileSaid&) = delete;

    struct Read {
        bool changed = false;  // something was said, or the first is known now
        bool anew = false;     // another file, or one cut short: what it said before is gone
    };
    // Reads what the file gained since; `mtime_ms`, its time now, stamps entries without one.
    Read read(std::uint64_t mtime_ms);

    // The first message or command the file holds; none while it holds none (or none in its
    // first kHeadBytes, for a file read from its middle).
    const std::optional<Said>& first() const { return first_; }
    const std::deque<Said>& said() const { return said_; }
    // What was written from this time on is all in said().
    std::uint64_t kept_from() const { return kept_from_; }
    // Drops what was written before `ms`.
    void forget_before(std::uint64_t ms);
    // Reads the file again from its last part, keeping from `keep_from_ms` on (a search for an
    // older message than those kept).
    void restart(std::uint64_t keep_from_ms);

    // What a file says is messages of a person, most of them short; past this many bytes the
    // oldest are dropped.
    static constexpr std::size_t kSaidBytes = 1 << 20;
    // A new file begins with its command within a few lines.
    static constexpr std::size_t kHeadBytes = 1 << 20;

private:
    void take(const Event& event);
    void read_head();
    void forget_all();
    // Notes a read from a new start.
    void follow_starts();

    Agent agent_;
    std::filesystem::path path_;
    const std::atomic<bool>* stop_;
    std::optional<FollowFile> file_;
    std::uint64_t starts_ = 0;  // the file's start that first_ and said_ are of
    std::uint64_t kept_from_;
    std::uint64_t mtime_ms_ = 0;
    Read read_;
    std::optional<Said> first_;
    bool first_known_ = false;  // first_ is the file's, or it has none in its head
    std::deque<Said> said_;
    std::size_t said_bytes_ = 0;
};

}  // namespace answers
