#pragma once
// Starting a voice call: the configuration the main window hands over, the call's thread, and
// the microphone permission helpers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "voice/call.h"

namespace app {
class Clock;
}
namespace gui {
class Repaint;
}

namespace voice {

struct AudioLink;
class AudioBackend;
struct Endpoint;

struct CallConfig {
    std::string key;
    std::string model;
    std::string voice;
    std::string instructions;
    float speed = 1.0f;
    std::uint32_t max_minutes = 10;
    bool full_duplex = false;
    bool echo_cancel = true;
};

// Opens the audio and starts the call's thread; the call's state may already be Failed.
std::unique_ptr<Call> start(std::uint64_t tab, const CallConfig& config, std::shared_ptr<gui::Repaint> repaint);

// Starts the socket thread once the audio is open; gets the configuration with `full_duplex` as
// the audio decided it and the link with the devices' rates.
using SessionStarter = std::function<void(Call&, const CallConfig&, std::shared_ptr<AudioLink>)>;

// `start` on a given device layer: headphones or the setting make the call full duplex; else the
// echo-cancelling pair when `echo_cancel` is on; else (or when that fails) the default microphone
// and speaker. An audio failure leaves the call Failed with no socket thread.
std::unique_ptr<Call> start_call(std::uint64_t tab, const CallConfig& config, AudioBackend& backend,
                                 const app::Clock& clock, const SessionStarter& start_socket);

// Whether an output device's description names headphones, in any letter case.
bool is_headphones(std::string_view name);

// Starts the socket thread of a call whose audio side is `audio`. The thread keeps its own
// references; it stores Ended or Failed in the shared state when it ends. `clock` must outlive it.
void start_session(Call& call, const CallConfig& config, std::shared_ptr<AudioLink> audio,
                   std::shared_ptr<gui::Repaint> repaint, const app::Clock& clock, const Endpoint& endpoint);

// 0: the microphone may be used; 1: access refused; 2: the system is asking the user now.
// Linux desktops ask nobody, so this is 0.
int mic_access();

// Opens the desktop's sound input settings when it has a mixer we know.
void open_mic_settings();

// The model's instructions for a call about one tab.
std::string instructions(const std::string& title, const std::string& project, const std::string& language,
                         const std::string& conversation);

}  // namespace voice
