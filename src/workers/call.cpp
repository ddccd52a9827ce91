/*
 * A one-shot channel. A ReplySender and a ReplyReceiver share one ReplySlot, whose answer and
 * flags change only under its mutex, and each change is signalled on its condition variable. The
 * sender stores at most one answer or, when dropped, marks itself gone. The receiver waits with a
 * time limit, optionally polling whether its caller left, and marks itself gone when the wait
 * ends. claim lets the sender make that wait unconditional before it acts.
 */
#include "workers/call.h"

namespace workers {

namespace detail {

struct ReplySlot {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Answer> answer;
    bool sender_gone = false;
    bool receiver_gone = false;
    bool claimed = false;  // the answer is on its way: the receiver waits for it
    bool ran_out = false;  // the receiver's time limit ended the wait
};

}  // namespace detail

namespace {

void drop_sender(const std::shared_ptr<detail::ReplySlot>& slot) {
    if (!slot) return;
    std::lock_guard lock(slot->mutex);
    slot->sender_gone = true;
    slot->changed.notify_all();
}

}  // namespace

// The slot being replaced is released first, so its receiver learns that no answer will come from
// this sender.
ReplySender& ReplySender::operator=(ReplySender&& other) noexcept {
    if (this != &other) {
        drop_sender(slot_);
        slot_ = std::move(other.slot_);
    }
    return *this;
}

ReplySender::~ReplySender() { drop_sender(slot_); }

bool ReplySender::send(Answer answer) {
    if (!slot_) return false;
    std::lock_guard lock(slot_->mutex);
    if (slot_->receiver_gone || slot_->answer || slot_->sender_gone) return false;
    slot_->answer = std::move(answer);
    slot_->changed.notify_all();
    return true;
}

bool ReplySender::waited_for() const {
    if (!slot_) return false;
    std::lock_guard lock(slot_->mutex);
    return !slot_->receiver_gone && !slot_->answer;
}

bool ReplySender::ran_out() const {
    if (!slot_) return false;
    std::lock_guard lock(slot_->mutex);
    return slot_->ran_out;
}

bool ReplySender::claim() {
    if (!slot_) return false;
    std::lock_guard lock(slot_->mutex);
    if (slot_->receiver_gone || slot_->answer || slot_->sender_gone) return false;
    slot_->claimed = true;
    return true;
}

ReplyReceiver::ReplyReceiver() : slot_(std::make_shared<detail::ReplySlot>()) {}

ReplyReceiver::~ReplyReceiver() { cancel(); }

// Example: with limit 1000 ms and every 250 ms, caller_left is asked near 250, 500 and 750 ms, and
// at 1000 ms ran_out is set. Once claimed, only an answer or a gone side ends the wait.
std::optional<Answer> ReplyReceiver::wait_for(std::chrono::milliseconds limit, const std::function<bool()>& caller_left,
                                              std::chrono::milliseconds every) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    detail::ReplySlot& slot = *slot_;
    std::unique_lock lock(slot.mutex);
    auto over = [&] { return slot.answer || slot.sender_gone || slot.receiver_gone; };
    while (!over()) {
        if (slot.claimed) {
            slot.changed.wait(lock, over);
            break;
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            slot.ran_out = true;
            break;
        }
        const auto until = caller_left ? std::min(deadline, now + every) : deadline;
        if (slot.changed.wait_until(lock, until, [&] { return over() || slot.claimed; })) continue;
        if (!caller_left) continue;
        // The callback runs unlocked, so the sender is not blocked meanwhile; a claim made during
        // the call keeps the wait going.
        lock.unlock();
        const bool left = caller_left();
        lock.lock();
        if (left && !slot.claimed) break;
    }
    slot.receiver_gone = true;  // a later answer goes nowhere
    return std::move(slot.answer);
}

void ReplyReceiver::withdraw() {
    std::lock_guard lock(slot_->mutex);
    // A promised answer must still arrive, so withdrawing after a claim does nothing.
    if (slot_->claimed) return;
    slot_->receiver_gone = true;
    slot_->changed.notify_all();
}

void ReplyReceiver::cancel() {
    std::lock_guard lock(slot_->mutex);
    slot_->receiver_gone = true;
    slot_->changed.notify_all();
}

}  // namespace workers
