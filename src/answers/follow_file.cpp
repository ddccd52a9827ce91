#include "answers/follow_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace answers {

namespace {
constexpr std::size_t kChunk = 1 << 20;

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};
}  // namespace

void FollowFile::restart(bool in_a_line) {
    latest_ = {};
    rates_ = {};
    partial_.clear();
    skipping_ = in_a_line;
}

void FollowFile::take(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) return;
    const std::optional<Event> event = agent_ == Agent::Claude ? claude_event(line) : codex_event(line, rates_);
    if (event) latest_.add(*event);
}

void FollowFile::feed(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        if (skipping_) {
            if (end != std::string_view::npos) skipping_ = false;
        } else if (partial_.size() + piece.size() > kLongestLine) {
            partial_.clear();
            skipping_ = end == std::string_view::npos;
        } else if (end == std::string_view::npos) {
            partial_.append(piece);
        } else if (partial_.empty()) {
            take(piece);
        } else {
            partial_.append(piece);
            take(partial_);
            partial_.clear();
        }
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
}

bool FollowFile::read() {
    // Never blocks: a FIFO put in its place is refused, not waited on.
    Fd file{::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) return false;
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const std::uint64_t size = std::uint64_t(st.st_size);
    const Latest before = latest_;
    if (!opened_ || st.st_dev != dev_ || st.st_ino != inode_ || size < offset_) {
        const bool middle = size > kFirstRead;
        restart(middle);
        offset_ = middle ? size - kFirstRead : 0;
        dev_ = st.st_dev;
        inode_ = st.st_ino;
        opened_ = true;
    }
    std::vector<char> buffer(std::min<std::uint64_t>(kChunk, std::max<std::uint64_t>(size - offset_, 1)));
    while (offset_ < size) {
        const ssize_t got = ::pread(file.fd, buffer.data(), buffer.size(), off_t(offset_));
        if (got <= 0) break;
        offset_ += std::uint64_t(got);
        feed(std::string_view(buffer.data(), std::size_t(got)));
    }
    return !(latest_ == before);
}

}  // namespace answers
