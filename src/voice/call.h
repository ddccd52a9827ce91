#pragma once
// A voice call as the main struct holds it: the tab it is on, its shared state and its command
// channel. Audio and the session come with voice calls.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace voice {

struct Connecting {};
struct Live {};
struct WrappingUp {};
struct Ended {};
struct Failed {
    std::string message;
};
using CallState = std::variant<Connecting, Live, WrappingUp, Ended, Failed>;

// Connecting, live or wrapping up.
bool going(const CallState& state);

struct Caption {
    std::string text;
    bool from_user = false;
    bool done = false;
};

struct CallShared {
    std::vector<Caption> captions;
    std::optional<std::string> summary;
    CallState state = Connecting{};
    std::uint64_t started_ms = 0;
    float level = 0, peak = 0;
    bool muted = false, no_sound_warned = false, speaking = false, half_duplex = false, echo = false;
};

enum class Cmd { End, HangUp, Interrupt };

class Call {
public:
    explicit Call(std::uint64_t tab) : tab(tab), shared(std::make_shared<Shared>()) {}

    std::uint64_t tab;
    bool handled = false;

    struct Shared {
        std::mutex mutex;
        CallShared call;
        std::deque<Cmd> commands;  // taken by the call's thread
    };
    std::shared_ptr<Shared> shared;

    CallState state() const;
    // Queues a command for the call's thread; a call that has ended ignores it.
    void send(Cmd cmd);
    void toggle_mute();
};

}  // namespace voice
