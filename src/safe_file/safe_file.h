#pragma once
// Reads of files that other programs (or anyone) may have put in place. Only regular files are
// read: a FIFO, a device or a folder is refused without blocking, and every read is capped, so a
// hostile or runaway file can neither hang the UI thread nor exhaust memory.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct stat;

namespace safe_file {

// A file's modification time in ms since the epoch; 0 for a time before it.
std::uint64_t mtime_ms(const struct stat& st);

// The whole file; none when it is not a regular file, cannot be read or holds more than
// max_bytes.
std::optional<std::string> read_whole(const std::filesystem::path& path, std::size_t max_bytes);

// Why read_checked gave no text: for callers that tell the user.
struct Refusal {
    enum class Why { Missing, NotAFile, TooLarge, Unreadable };
    Why why = Why::Unreadable;
    int error = 0;  // errno's value, for Missing and Unreadable
};
// The same as read_whole, or why not.
std::variant<std::string, Refusal> read_checked(const std::filesystem::path& path, std::size_t max_bytes);

// The last max_bytes of the file (all of it when smaller); `cut` tells that the start was left out.
struct Tail {
    std::string text;
    bool cut = false;
};
std::optional<Tail> read_tail(const std::filesystem::path& path, std::size_t max_bytes);

// The first max_bytes of the file (all of it when smaller).
std::optional<std::string> read_head(const std::filesystem::path& path, std::size_t max_bytes);

// The text before the first line feed (the whole file when it has none); none when that is
// longer than max_bytes.
std::optional<std::string> read_first_line(const std::filesystem::path& path, std::size_t max_bytes);

// The entries of one folder, listed without building a path per entry: the session scans run on
// the UI thread over folders of a thousand files.
class FolderScan {
public:
    explicit FolderScan(const std::filesystem::path& dir);
    ~FolderScan();
    FolderScan(const FolderScan&) = delete;
    FolderScan& operator=(const FolderScan&) = delete;

    // The next entry's name ("." and ".." left out), or none at the end or when the folder
    // cannot be listed.
    std::optional<std::string_view> next();
    // The modification time, in ms since the epoch (0 before it), of the entry next() gave
    // last when it is a regular file (links followed); none for anything else. Metadata only.
    std::optional<std::uint64_t> regular_mtime_ms() const;

private:
    struct Impl;
    std::unique_ptr<Impl> dir_;
};

}  // namespace safe_file
