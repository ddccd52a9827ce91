#pragma once
// A voice call as the main struct holds it: the tab it is on, its shared state, its command
// channel and the thread that holds the session.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace echo {
class VoiceIo;
}

namespace voice {

class AudioStream;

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
    bool operator==(const Caption&) const = default;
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
    explicit Call(std::uint64_t tab);
    // Tells the call's thread that nobody holds the call any more and waits for it about 2 s,
    // so that the program's exit does not tear OpenSSL down under a running session.
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    std::uint64_t tab;
    bool handled = false;

    struct Shared {
        std::mutex mutex;
        CallShared call;
        std::deque<Cmd> commands;  // taken by the call's thread, oldest first
        bool dropped = false;      // the Call is gone: the command channel is disconnected
        bool thread_done = false;  // the call's thread has stored its outcome
        std::condition_variable thread_end;
    };
    std::shared_ptr<Shared> shared;

    CallState state() const;
    // Queues a command for the call's thread; a call that has ended ignores it.
    void send(Cmd cmd);
    void toggle_mute();

    // The audio: the echo-cancelling pair, or the default microphone and speaker (either may be
    // missing when it failed to open). Stopped first when the call is dropped.
    std::unique_ptr<echo::VoiceIo> echo_io;
    std::unique_ptr<AudioStream> mic, speaker;

    // Owned from start; joined (or, past the wait, let go) on destruction.
    std::thread thread;
};

}  // namespace voice
