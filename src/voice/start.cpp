/*
 * Starts a voice call. start builds the device layer and gives start_call a starter that launches
 * the socket thread through start_session. That thread runs the whole session with run_socket. It
 * then records the outcome in the call's shared state under its mutex, marks the thread done,
 * wakes anyone waiting on thread_end and asks for a repaint.
 */
#include "voice/start.h"

#include "clock/clock.h"
#include "gui/repaint.h"
#include "platform/opener.h"
#include "voice/audio_backend.h"
#include "voice/audio_link.h"
#include "voice/endpoint.h"
#include "voice/session.h"

namespace voice {

void start_session(Call& call, const CallConfig& config, std::shared_ptr<AudioLink> audio,
                   std::shared_ptr<gui::Repaint> repaint, const app::Clock& clock, const Endpoint& endpoint) {
    SocketParts parts{call.shared, std::move(audio), std::move(repaint), &clock, endpoint};
    // The config is copied and parts are moved into the thread, so the thread holds its own shared
    // references; only the clock is borrowed.
    call.thread = std::thread([config, parts = std::move(parts)] {
        const std::optional<std::string> failure = run_socket(config, parts);
        Call::Shared& shared = *parts.shared;
        {
            std::lock_guard lock(shared.mutex);
            // A failure text always wins; without one, a Failed state already stored stays rather
            // than being replaced by Ended.
            if (failure)
                shared.call.state = Failed{*failure};
            else if (!std::holds_alternative<Failed>(shared.call.state))
                shared.call.state = Ended{};
            shared.thread_done = true;
        }
        // Notified after the lock is released, so a woken waiter already sees thread_done set
        // along with the final state.
        shared.thread_end.notify_all();
        if (parts.repaint) parts.repaint->request();
    });
}

std::unique_ptr<Call> start(std::uint64_t tab, const CallConfig& config, std::shared_ptr<gui::Repaint> repaint) {
    // The device layer lives while its streams do: they hold what they need of it.
    const std::unique_ptr<AudioBackend> backend = sdl_backend();
    return start_call(tab, config, *backend, app::system_clock(),
                      [&](Call& call, const CallConfig& session_config, std::shared_ptr<AudioLink> link) {
                          start_session(call, session_config, std::move(link), repaint, app::system_clock(),
                                        endpoint_from_environment());
                      });
}

int mic_access() { return 0; }

void open_mic_settings() {
    // The mixer's input tab where there is one, else the desktop's own sound panel.
    if (platform::on_path("pavucontrol"))
        platform::start({"pavucontrol", "--tab=4"});
    else if (platform::on_path("gnome-control-center"))
        platform::start({"gnome-control-center", "sound"});
    else if (platform::on_path("systemsettings"))
        platform::start({"systemsettings", "kcm_pulseaudio"});
}

}  // namespace voice
