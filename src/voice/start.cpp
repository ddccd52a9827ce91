#include "voice/start.h"

#include "clock/clock.h"
#include "gui/repaint.h"
#include "process/runner.h"
#include "voice/audio_link.h"
#include "voice/endpoint.h"
#include "voice/session.h"

namespace voice {

void start_session(Call& call, const CallConfig& config, std::shared_ptr<AudioLink> audio,
                   std::shared_ptr<gui::Repaint> repaint, const app::Clock& clock, const Endpoint& endpoint) {
    SocketParts parts{call.shared, std::move(audio), std::move(repaint), &clock, endpoint};
    call.thread = std::thread([config, parts = std::move(parts)] {
        const std::optional<std::string> failure = run_socket(config, parts);
        Call::Shared& shared = *parts.shared;
        {
            std::lock_guard lock(shared.mutex);
            if (failure)
                shared.call.state = Failed{*failure};
            else if (!std::holds_alternative<Failed>(shared.call.state))
                shared.call.state = Ended{};
            shared.thread_done = true;
        }
        shared.thread_end.notify_all();
        if (parts.repaint) parts.repaint->request();
    });
}

std::unique_ptr<Call> start(std::uint64_t tab, const CallConfig& config, std::shared_ptr<gui::Repaint> repaint) {
    auto call = std::make_unique<Call>(tab);
    {
        std::lock_guard lock(call->shared->mutex);
        call->shared->call.started_ms = app::system_clock().now_ms();
        call->shared->call.half_duplex = !config.full_duplex;
    }
    // No devices are opened here yet: the session runs at the model's own rate with an empty
    // microphone and a speaker that never pulls, so its speech is dropped after 500 ms.
    auto audio = std::make_shared<AudioLink>(24000, 24000);
    start_session(*call, config, std::move(audio), std::move(repaint), app::system_clock(), endpoint_from_environment());
    return call;
}

int mic_access() { return 0; }

void open_mic_settings() { process::start_detached(process::Command({"pavucontrol", "--tab=4"})); }

}  // namespace voice
