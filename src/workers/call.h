#pragma once
// One tool call of a lead's agent, carried from a connection thread to the UI thread, and the
// one-shot channel its answer goes back on.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

namespace workers {

// A tool's answer: a JSON value on success, a text for the agent on failure.
using Answer = std::variant<nlohmann::json, std::string>;

namespace detail {
struct ReplySlot;
}

// The sending end of a one-shot channel. Dropping it unsent tells the waiting side that no
// answer will come.
class ReplySender {
public:
    ReplySender() = default;
    explicit ReplySender(std::shared_ptr<detail::ReplySlot> slot) : slot_(std::move(slot)) {}
    ReplySender(ReplySender&&) noexcept = default;
    ReplySender& operator=(ReplySender&& other) noexcept;
    ~ReplySender();

    // False when an answer was sent already or the waiting side has given up (harmless).
    bool send(Answer answer);
    // Whether the caller still waits for an answer.
    bool waited_for() const;
    // Whether the caller stopped waiting because its time ran out (rather than leaving or
    // cancelling).
    bool ran_out() const;
    // Promises the answer before acting on the call: from now on the caller waits for it (it is
    // sent at once) whatever its time limit or the caller's leaving says. False when the caller has
    // stopped waiting: then nothing may be done for it.
    bool claim();

private:
    std::shared_ptr<detail::ReplySlot> slot_;
};

// The receiving end, kept by the connection thread.
class ReplyReceiver {
public:
    ReplyReceiver();
    ~ReplyReceiver();
    ReplyReceiver(const ReplyReceiver&) = delete;
    ReplyReceiver& operator=(const ReplyReceiver&) = delete;

    ReplySender sender() const { return ReplySender(slot_); }
    // The answer, or none when the time ran out, the sender was dropped, the call was withdrawn
    // or cancelled, or `caller_left` (asked every `every` while no answer is promised) says so.
    std::optional<Answer> wait_for(std::chrono::milliseconds limit, const std::function<bool()>& caller_left = {},
                                   std::chrono::milliseconds every = std::chrono::milliseconds(250));
    // The caller stopped waiting: ends the wait unless the answer was promised already.
    void withdraw();
    // Ends the wait with no answer in any case; used when the server stops.
    void cancel();

private:
    std::shared_ptr<detail::ReplySlot> slot_;
};

struct Call {
    std::string name;  // the tool; empty when the request named none
    nlohmann::json args = nlohmann::json::object();
    std::uint64_t tab = 0;  // the caller, from its access key, never from the request
    ReplySender reply;
    nlohmann::json request_id;  // the JSON-RPC id, which a cancellation names
};

}  // namespace workers
