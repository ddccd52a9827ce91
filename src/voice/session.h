#pragma once
// The call's socket thread: the realtime session from the handshake to the close.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "voice/call.h"
#include "voice/endpoint.h"

namespace app {
class Clock;
}
namespace gui {
class Repaint;
}

namespace voice {

struct AudioLink;
struct CallConfig;
class RealtimeSocket;

struct SocketParts {
    std::shared_ptr<Call::Shared> shared;
    std::shared_ptr<AudioLink> audio;
    std::shared_ptr<gui::Repaint> repaint;  // may be empty
    const app::Clock* clock = nullptr;
    Endpoint endpoint;
};

// Runs one call's session to its end: nothing when it ended normally, else the failure text
// for the user. Commands come from the shared command queue; a dropped Call ends it.
std::optional<std::string> run_socket(const CallConfig& config, const SocketParts& parts);

// One JSON value as one text message: "send failed: {}" on failure.
std::optional<std::string> send(RealtimeSocket& socket, const nlohmann::json& value);

// Asks for the written summary: sets awaiting, empties the buffer, sends the prompt and a
// text-only response request; the first failing send's text.
std::optional<std::string> dispatch_wrap_up(RealtimeSocket& socket, bool& awaiting_summary,
                                            std::string& summary_buffer);

}  // namespace voice
