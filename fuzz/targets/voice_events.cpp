#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "clock/clock.h"
#include "support/fake_realtime_server.h"
#include "scratch.h"
#include "targets.h"
#include "voice/audio_link.h"
#include "voice/captions.h"
#include "voice/endpoint.h"
#include "voice/session.h"
#include "voice/start.h"

namespace fuzz {

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Time stands still while the messages arrive: no time limit, wrap-up deadline or silence warning
// fires, so what happens depends on the events alone. Once the harness lets go of the call, time
// jumps an hour ahead and then runs a second per look, so the session's own waits (the close
// handshake, begun before or after the jump) end as they would.
class StillClock final : public app::Clock {
public:
    std::uint64_t now_ms() const override {
        return 1'700'000'000'000 + std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed()).count());
    }
    app::Instant now() const override { return app::Instant(1000h + elapsed()); }
    void hold() {
        released = false;
        looks = 0;
    }
    void release() { released = true; }

private:
    std::chrono::milliseconds elapsed() const {
        if (!released) return std::chrono::milliseconds(0);
        return 1h + std::chrono::seconds(looks.fetch_add(1));
    }
    std::atomic<bool> released = false;
    mutable std::atomic<std::int64_t> looks = 0;
};

// One service for the whole run, trusted through a certificate file of its own.
struct Service {
    fs::path folder = scratch_folder("voice");
    testing_support::TestCertificate cert = testing_support::make_certificate();
    testing_support::FakeRealtimeServer server{cert};
    voice::Endpoint endpoint;

    Service() {
        std::ofstream(folder / "ca.pem") << cert.cert_pem;
        setenv("SSL_CERT_FILE", (folder / "ca.pem").c_str(), 1);
        endpoint = *voice::loopback_endpoint(server.url() + "/v1/realtime");
    }
};

Service& service() {
    static Service* s = new Service;  // never destroyed: nothing of it is torn down during exit
    return *s;
}

constexpr std::uint32_t kSpeakerRates[] = {8000, 16000, 22050, 24000, 44100, 48000, 96000, 1};
}  // namespace

// Input: one byte of settings, then the server's messages, one per line, as the call's session
// receives them over its socket. The settings byte picks the speaker's rate (low three bits) and
// queues a hang-up (bit 3), an interrupt (bit 4) or a second hang-up (bit 5) before the call
// connects: the session takes them right after it goes live, so the run is the same every time.
void voice_events(std::string_view data) {
    if (data.empty()) return;
    const auto settings = std::uint8_t(data[0]);
    std::string_view messages = data.substr(1);
    Service& s = service();

    auto shared = std::make_shared<voice::Call::Shared>();
    auto audio = std::make_shared<voice::AudioLink>(24000, kSpeakerRates[settings & 7]);
    if (settings & 8) shared->commands.push_back(voice::Cmd::HangUp);
    if (settings & 16) shared->commands.push_back(voice::Cmd::Interrupt);
    if (settings & 32) shared->commands.push_back(voice::Cmd::HangUp);
    static StillClock clock;
    clock.hold();
    voice::CallConfig config{"sk-fuzz", "gpt-realtime-mini", "alloy", "Be brief.", 1.0f, 10, bool(settings & 64), false};
    voice::SocketParts parts{shared, audio, nullptr, &clock, s.endpoint};
    auto outcome = std::async(std::launch::async, [&] { return voice::run_socket(config, parts); });

    if (s.server.accept(10s)) {
        while (!messages.empty()) {
            size_t end = messages.find('\n');
            s.server.send_text(std::string(messages.substr(0, end)));
            if (end == std::string_view::npos) break;
            messages.remove_prefix(end + 1);
        }
        s.server.close();
    }
    clock.release();
    {
        std::lock_guard lock(shared->mutex);
        shared->dropped = true;
    }
    if (outcome.wait_for(20s) != std::future_status::ready) __builtin_trap();  // the session hangs
    std::optional<std::string> failure = outcome.get();
    // What the user reads of a failure never carries the server's control characters.
    if (failure && voice::without_controls(*failure) != *failure) __builtin_trap();
}

}  // namespace fuzz
