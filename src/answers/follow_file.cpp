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

void FollowFile::start_at_end(std::uint64_t size) {
    rates_ = {};
    partial_.clear();
    latest_.from_middle = size > kFirstRead;
    latest_.first_ms = 0;
    // From the byte before the part taken: a line feed there means the part starts with a whole
    // line; anything else, that its first line is cut.
    offset_ = latest_.from_middle ? size - kFirstRead - 1 : 0;
    skipping_ = latest_.from_middle;
    fed_ = offset_;
}

void FollowFile::take(std::string_view line, std::uint64_t place, std::uint64_t now) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) return;
    std::optional<Event> event = agent_ == Agent::Claude ? claude_event(line) : codex_event(line, rates_);
    if (!event) return;
    event->place = place;
    // A time after the read is a clock set wrong (the agent's or ours): a limit stamped an hour
    // ahead would make every reset read against it come before it.
    event->at_ms = std::min(event->at_ms, now);
    latest_.add(*event);
    if (seen_) seen_(*event);
}

void FollowFile::feed(std::string_view bytes) {
    const std::uint64_t now = clock_->now_ms();
    std::uint64_t at = fed_;  // where bytes[0] stands in the file
    fed_ += bytes.size();
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        if (skipping_) {
            if (end != std::string_view::npos) skipping_ = false;
        } else if (partial_.size() + piece.size() > kLongestLine) {
            partial_.clear();
            skipping_ = end == std::string_view::npos;
        } else if (end == std::string_view::npos) {
            if (partial_.empty()) line_at_ = at;
            partial_.append(piece);
        } else if (partial_.empty()) {
            take(piece, at, now);
        } else {
            partial_.append(piece);
            take(partial_, line_at_, now);
            partial_.clear();
        }
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
        at += end + 1;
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
        latest_ = {};
        dev_ = st.st_dev;
        inode_ = st.st_ino;
        opened_ = true;
        ++starts_;
        start_at_end(size);
    } else if (size - offset_ > kFirstRead) {
        // Grown by more than a first read takes (a file grown in place to gigabytes): what lies
        // between is unknown, as before a first read. What holds for the whole file stays: it
        // records answers, and a message went to the agent at least that late.
        Latest kept;
        kept.answers = latest_.answers;
        kept.last_sent_ms = latest_.last_sent_ms;
        latest_ = kept;
        start_at_end(size);
    }
    std::vector<char> buffer(std::min<std::uint64_t>(kChunk, std::max<std::uint64_t>(size - offset_, 1)));
    while (offset_ < size) {
        // Between blocks: a program that quits does not wait for the rest.
        if (stop_ && stop_->load(std::memory_order_relaxed)) break;
        const ssize_t got =
            ::pread(file.fd, buffer.data(), std::min<std::uint64_t>(buffer.size(), size - offset_), off_t(offset_));
        if (got <= 0) break;
        offset_ += std::uint64_t(got);
        feed(std::string_view(buffer.data(), std::size_t(got)));
    }
    return !(latest_ == before);
}

}  // namespace answers
