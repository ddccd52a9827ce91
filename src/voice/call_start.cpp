/*
 * Starts a call: it records the start time, chooses full or half duplex, and opens the
 * echo-cancelling pair or else separate microphone and speaker streams. It then records the
 * outcome in the shared state. Only when the audio is usable does it hand the call to the socket
 * starter.
 */
#include <cstdio>

#include "clock/clock.h"
#include "echo/voice_io.h"
#include "utf8_text/utf8_text.h"
#include "voice/audio_backend.h"
#include "voice/audio_link.h"
#include "voice/device_io.h"
#include "voice/start.h"

namespace voice {

// This is a plain substring test on the lower-cased output description, so any name containing
// "buds" or "beats" counts as headphones.
bool is_headphones(std::string_view name) {
    const std::string lower = utf8_text::to_lower(name);
    for (const char* word : {"headphone", "airpods", "earpods", "buds", "beats", "headset", "earphone"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

std::unique_ptr<Call> start_call(std::uint64_t tab, const CallConfig& config, AudioBackend& backend,
                                 const app::Clock& clock, const SessionStarter& start_socket) {
    auto call = std::make_unique<Call>(tab);
    {
        std::lock_guard lock(call->shared->mutex);
        call->shared->call.started_ms = clock.now_ms();
    }
    auto link = std::make_shared<AudioLink>();
    // With headphones the call runs full duplex without echo cancelling, and echo cancelling is
    // tried only when full duplex is still off.
    bool full = config.full_duplex || is_headphones(backend.output_name());

    if (!full && config.echo_cancel) {
        echo::Started started = echo::start(backend, link, call->shared, clock);
        if (started.io) {
            call->echo_io = std::move(started.io);
            full = true;
        } else {
            std::fprintf(stderr, "[call] echo cancelling unavailable, using normal audio: %s\n", started.error.c_str());
        }
    }

    std::optional<std::string> failure;
    if (!call->echo_io) {
        StreamResult mic = open_input(backend, call->shared, link);
        if (!mic.stream) failure = "Microphone: " + mic.error;
        call->mic = std::move(mic.stream);
        StreamResult speaker = open_output(backend, link, clock);
        // When both streams fail, the speaker's error overwrites the microphone's, so only one
        // failure is reported.
        if (!speaker.stream) failure = "Speaker: " + speaker.error;
        call->speaker = std::move(speaker.stream);
    }

    {
        std::lock_guard lock(call->shared->mutex);
        call->shared->call.half_duplex = !full;
        call->shared->call.echo = call->echo_io != nullptr;
        if (failure) call->shared->call.state = Failed{*failure};
    }
    // With only one stream open, the call keeps its Failed state and no session starts; the open
    // stream stays in the call until the call is dropped.
    if (call->echo_io || (call->mic && call->speaker)) {
        CallConfig session_config = config;
        // The session gets the duplex mode actually chosen, which echo cancelling or headphones
        // may have turned on.
        session_config.full_duplex = full;
        start_socket(*call, session_config, std::move(link));
    }
    return call;
}

}  // namespace voice
