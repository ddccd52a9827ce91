/*
 * Reads files only when they are regular files, and only up to a byte cap. Every reader opens
 * through RegularFile, which opens without blocking on FIFOs and checks the type on the open
 * descriptor. read_checked says why it refused; the other readers give nothing on any failure.
 * FolderScan walks a folder's names, skipping "." and "..", and keeps the last name so
 * regular_mtime_ms can stat it relative to the open folder.
 */
#include "safe_file/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace safe_file {

namespace {

// An open regular file; O_NONBLOCK keeps open() of a FIFO from waiting for a writer, and the
// type is checked on the descriptor itself so a file swapped after a stat() is caught too.
class RegularFile {
public:
    explicit RegularFile(const std::filesystem::path& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            error_ = errno;
            close_fd();
        } else if (!S_ISREG(st.st_mode)) {
            not_a_file_ = true;
            close_fd();
        } else {
            size_ = std::size_t(st.st_size);
        }
    }
    ~RegularFile() { close_fd(); }
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    std::size_t size() const { return size_; }
    // Why it did not open, when it did not.
    bool not_a_file() const { return not_a_file_; }
    int error() const { return error_; }

    // Reads up to `want` bytes at `offset` into `out`; false on a read error.
    bool read_at(off_t offset, std::size_t want, std::string& out) {
        out.resize(want);
        std::size_t got = 0;
        // Short reads are continued. End of file (n == 0) stops early, so out may end up shorter
        // than want.
        while (got < want) {
            ssize_t n = ::pread(fd_, out.data() + got, want - got, offset + off_t(got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) break;
            got += std::size_t(n);
        }
        out.resize(got);
        return true;
    }

private:
    void close_fd() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    std::size_t size_ = 0;
    bool not_a_file_ = false;
    int error_ = 0;
};

}  // namespace

std::variant<std::string, Refusal> read_checked(const std::filesystem::path& path, std::size_t max_bytes) {
    using Why = Refusal::Why;
    RegularFile file(path);
    if (file.not_a_file()) return Refusal{Why::NotAFile};
    if (!file.ok()) return Refusal{file.error() == ENOENT ? Why::Missing : Why::Unreadable, file.error()};
    // Checked on fstat's size first, so a huge file is refused without being read.
    if (file.size() > max_bytes) return Refusal{Why::TooLarge};
    // One byte past what fstat() saw: a file at the cap that grew since is refused, not cut.
    std::string text;
    if (!file.read_at(0, file.size() + 1, text)) return Refusal{Why::Unreadable, errno};
    // A file exactly at the cap that grew since fstat reads max_bytes + 1 bytes and lands here.
    if (text.size() > max_bytes) return Refusal{Why::TooLarge};
    return text;
}

std::optional<std::string> read_whole(const std::filesystem::path& path, std::size_t max_bytes) {
    auto read = read_checked(path, max_bytes);
    if (auto* text = std::get_if<std::string>(&read)) return std::move(*text);
    return std::nullopt;
}

std::optional<Tail> read_tail(const std::filesystem::path& path, std::size_t max_bytes) {
    RegularFile file(path);
    if (!file.ok()) return std::nullopt;
    Tail tail;
    // Size 10000 with max_bytes 4096 gives cut true and start 5904, so the last 4096 bytes are
    // read.
    tail.cut = file.size() > max_bytes;
    off_t start = tail.cut ? off_t(file.size() - max_bytes) : 0;
    if (!file.read_at(start, std::min(file.size(), max_bytes), tail.text)) return std::nullopt;
    return tail;
}

std::optional<std::string> read_head(const std::filesystem::path& path, std::size_t max_bytes) {
    RegularFile file(path);
    std::string text;
    // A file shorter than max_bytes is returned whole; anything that is not a regular file gives
    // nothing.
    if (!file.ok() || !file.read_at(0, std::min(file.size(), max_bytes), text)) return std::nullopt;
    return text;
}

std::optional<std::string> read_first_line(const std::filesystem::path& path, std::size_t max_bytes) {
    RegularFile file(path);
    if (!file.ok()) return std::nullopt;
    std::string line, chunk;
    // Most first lines are short: start small and grow, up to the cap (plus the line feed).
    for (std::size_t want = 4096;; want = std::min(want * 2, max_bytes + 1 - line.size())) {
        if (!file.read_at(off_t(line.size()), want, chunk)) return std::nullopt;
        auto newline = chunk.find('\n');
        line.append(chunk, 0, newline);
        if (line.size() > max_bytes) return std::nullopt;
        // A last line with no line feed, ended by end of file, is returned as it is.
        if (newline != std::string::npos || chunk.size() < want) return line;
    }
}

// Times before 1970 give 0; tv_sec 2 with tv_nsec 500000000 gives 2500.
std::uint64_t mtime_ms(const struct stat& st) {
    if (st.st_mtim.tv_sec < 0) return 0;
    return std::uint64_t(st.st_mtim.tv_sec) * 1000 + std::uint64_t(st.st_mtim.tv_nsec) / 1000000;
}

namespace {
std::optional<std::uint64_t> regular_mtime_ms_at(int dir_fd, const char* name) {
    struct stat st {};
    // Flag 0 follows links, so a link to a regular file counts as one.
    if (::fstatat(dir_fd, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return mtime_ms(st);
}
}  // namespace

struct FolderScan::Impl {
    DIR* dir;
    // Points into readdir's buffer, valid only until the next readdir() or closedir().
    const char* current = nullptr;
    ~Impl() { ::closedir(dir); }
};

FolderScan::FolderScan(const std::filesystem::path& dir) {
    // When opendir() fails dir_ stays null: next() then gives nothing and regular_mtime_ms() gives
    // nothing.
    if (DIR* d = ::opendir(dir.c_str())) dir_.reset(new Impl{d});
}

FolderScan::~FolderScan() = default;

std::optional<std::string_view> FolderScan::next() {
    if (!dir_) return std::nullopt;
    // readdir() returns null both at the end and on an error; either one ends the scan.
    while (const dirent* entry = ::readdir(dir_->dir)) {
        std::string_view name = entry->d_name;
        dir_->current = entry->d_name;
        if (name != "." && name != "..") return name;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> FolderScan::regular_mtime_ms() const {
    if (!dir_ || !dir_->current) return std::nullopt;
    return regular_mtime_ms_at(::dirfd(dir_->dir), dir_->current);
}

}  // namespace safe_file
