/*
 * Keeps, for one conversation file, its first message or command and those written since
 * kept_from_, by hooking take() onto a FollowFile's entries. read() drives it: the follower's read
 * calls take() for each entry, follow_starts() clears everything once the follower has begun
 * again, and a follower begun mid-file sends read_head() to the file's head for its first entry.
 * read_ gathers the flags of one read and is handed back and emptied at its end.
 */
#include "answers/file_said.h"

#include <utility>

#include "safe_file/safe_file.h"

namespace answers {

namespace {
// Only sent messages and commands are kept; every other kind of entry is passed over.
bool said_kind(Event::Kind kind) { return kind == Event::Kind::Sent || kind == Event::Kind::Command; }
}  // namespace

FileSaid::FileSaid(Agent agent, std::filesystem::path path, std::uint64_t keep_from_ms, const std::atomic<bool>* stop)
    : agent_(agent), path_(std::move(path)), stop_(stop) {
    restart(keep_from_ms);
}

void FileSaid::restart(std::uint64_t keep_from_ms) {
    file_.emplace(agent_, path_, stop_);
    file_->on_entry([this](const Event& event) { take(event); });
    // Back to 0, so the new follower's first read (its start 1) passes follow_starts() without a
    // forget_all().
    starts_ = 0;
    kept_from_ = keep_from_ms;
    forget_all();
}

void FileSaid::forget_all() {
    first_.reset();
    first_known_ = false;
    said_.clear();
    said_bytes_ = 0;
}

void FileSaid::follow_starts() {
    if (file_->starts() == starts_) return;
    // Another file at its path, or this one cut short: what was said before is not in it.
    if (starts_ > 0) {
        forget_all();
        read_.anew = read_.changed = true;
    }
    starts_ = file_->starts();
}

void FileSaid::take(const Event& event) {
    follow_starts();
    if (!said_kind(event.kind)) return;
    // An entry without a time takes the mtime given to read(), so it is kept whenever that is at
    // or after kept_from_.
    Said said{event.kind, event.at_ms ? event.at_ms : mtime_ms_, event.text};
    // Read from its start, the first entry read is the file's first.
    if (!first_known_ && !file_->latest().from_middle) {
        first_ = said;
        first_known_ = true;
        read_.changed = true;
    }
    // The first entry is noted even when older than kept_from_; only said_ is held to that time.
    if (said.at_ms < kept_from_) return;
    said_bytes_ += said.text.size();
    said_.push_back(std::move(said));
    read_.changed = true;
    // At least one entry stays; kept_from_ moves past each dropped one so kept_from() stays true:
    // a dropped entry at 5000 ms makes it at least 5001.
    while (said_bytes_ > kSaidBytes && said_.size() > 1) {
        kept_from_ = std::max(kept_from_, said_.front().at_ms + 1);
        said_bytes_ -= said_.front().text.size();
        said_.pop_front();
    }
}

void FileSaid::read_head() {
    // Set before reading, so a head that cannot be read or holds no message is not tried again on
    // each read.
    first_known_ = true;
    const auto head = safe_file::read_head(path_, kHeadBytes);
    if (!head) return;
    // Rates of its own for the head's lines, apart from the follower's.
    CodexRates rates;
    std::string_view rest = *head;
    // A last line without its line feed is left out: the head may be cut within it.
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto event = agent_ == Agent::Claude ? claude_event(line) : codex_event(line, rates);
        if (!event || !said_kind(event->kind)) continue;
        first_ = Said{event->kind, event->at_ms ? event->at_ms : mtime_ms_, event->text};
        read_.changed = true;
        return;
    }
}

FileSaid::Read FileSaid::read(std::uint64_t mtime_ms) {
    mtime_ms_ = mtime_ms;
    read_ = {};
    file_->read();
    // Called here too: a read that starts the file anew but finds no entry never reaches take().
    follow_starts();
    // Begun in its middle (a large file, or one grown by more than a read takes): its first
    // entries are at its head.
    if (!first_known_ && file_->latest().from_middle) read_head();
    return std::exchange(read_, {});
}

void FileSaid::forget_before(std::uint64_t ms) {
    // Only moves forward: an earlier time would claim entries already dropped are still held.
    if (ms <= kept_from_) return;
    kept_from_ = ms;
    while (!said_.empty() && said_.front().at_ms < ms) {
        said_bytes_ -= said_.front().text.size();
        said_.pop_front();
    }
}

}  // namespace answers
