#include "workers/call.h"

namespace workers {

namespace detail {

struct ReplySlot {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Answer> answer;
    bool sender_gone = false;
    bool receiver_gone = false;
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

ReplyReceiver::ReplyReceiver() : slot_(std::make_shared<detail::ReplySlot>()) {}

ReplyReceiver::~ReplyReceiver() { cancel(); }

std::optional<Answer> ReplyReceiver::wait_for(std::chrono::milliseconds limit) {
    std::unique_lock lock(slot_->mutex);
    slot_->changed.wait_for(lock, limit, [&] { return slot_->answer || slot_->sender_gone || slot_->receiver_gone; });
    slot_->receiver_gone = true;  // a later answer goes nowhere
    return std::move(slot_->answer);
}

void ReplyReceiver::cancel() {
    std::lock_guard lock(slot_->mutex);
    slot_->receiver_gone = true;
    slot_->changed.notify_all();
}

}  // namespace workers
