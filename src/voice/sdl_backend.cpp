// The call's devices through SDL's audio subsystem alone (the window stays GLFW's). SDL reaches
// PipeWire, PulseAudio or ALSA and converts between the device's format and the one asked for.
#include <SDL.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "voice/audio_backend.h"
#include "voice/pulse_sink.h"

namespace voice {

namespace {

using namespace std::chrono_literals;

// One use of SDL's audio subsystem; SDL counts them.
class SdlAudio {
public:
    // The hints are set before the subsystem starts so SDL reads them at init: no signal handlers
    // of SDL's own, and the names a sound server shows for this client and stream.
    SdlAudio() {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Quillmesh");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Voice call");
        // Success is 0. On failure the SDL error text is kept, so every later query or open
        // reports it without touching SDL again.
        ok_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!ok_) {
            error_ = SDL_GetError();
            return;
        }
        // Nobody pumps SDL's events: device changes are polled on the streams instead.
        SDL_EventState(SDL_AUDIODEVICEADDED, SDL_IGNORE);
        SDL_EventState(SDL_AUDIODEVICEREMOVED, SDL_IGNORE);
    }
    ~SdlAudio() {
        if (ok_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

private:
    bool ok_ = false;
    std::string error_;
};

// Only I16 maps to 16-bit; every other format is asked for as 32-bit float, matching the 2 or 4
// bytes per sample that SdlBackend::open picks.
SDL_AudioFormat sdl_format(SampleFormat format) { return format == SampleFormat::I16 ? AUDIO_S16SYS : AUDIO_F32SYS; }

class SdlStream final : public AudioStream {
public:
    SdlStream(std::shared_ptr<SdlAudio> sdl, std::unique_ptr<InputHandler> input, std::unique_ptr<OutputHandler> output,
              std::size_t sample_bytes)
        : sdl_(std::move(sdl)), input_(std::move(input)), output_(std::move(output)), sample_bytes_(sample_bytes) {}

    // The watcher is stopped and joined before the device closes, so it never polls a closed
    // device id. sdl_ is released only after this body, so the subsystem quits after the device is
    // closed.
    ~SdlStream() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stop_.notify_all();
        if (watcher_.joinable()) watcher_.join();
        if (device_) SDL_CloseAudioDevice(device_);  // waits for a running callback
    }

    std::string open(const DeviceConfig& config) {
        SDL_AudioSpec want{};
        want.freq = int(config.rate);
        want.format = sdl_format(config.format);
        want.channels = std::uint8_t(config.channels);
        want.samples = std::uint16_t(config.frames);
        want.callback = &SdlStream::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // A null name opens the default device, as capture when an input handler is present. With
        // no allowed changes SDL converts to the wanted spec, so the callback sees the configured
        // format.
        device_ = SDL_OpenAudioDevice(nullptr, input_ ? 1 : 0, &want, &have, 0);
        if (!device_) return SDL_GetError();
        // Unpausing starts the callbacks. The watcher starts only after a successful open, which
        // is why the destructor checks joinable and device_.
        SDL_PauseAudioDevice(device_, 0);
        watcher_ = std::thread([this] { watch(); });
        return {};
    }

private:
    std::shared_ptr<SdlAudio> sdl_;
    std::unique_ptr<InputHandler> input_;
    std::unique_ptr<OutputHandler> output_;
    std::size_t sample_bytes_;
    SDL_AudioDeviceID device_ = 0;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread watcher_;

    static void callback(void* user, Uint8* data, int bytes) {
        auto* self = static_cast<SdlStream*>(user);
        // count is samples across all channels: 4096 bytes of F32 is 1024 samples, or 512 stereo
        // frames. open_input passes only an input handler and open_output only an output one.
        const std::size_t count = std::size_t(bytes) / self->sample_bytes_;
        if (self->input_)
            self->input_->on_input(data, count);
        else
            self->output_->on_output(data, count);
    }

    // SDL tells of an unplugged device only through events; its status is polled instead.
    void watch() {
        std::unique_lock lock(mutex_);
        // Wakes every second to poll, or at once when the destructor sets stopping_; the predicate
        // also covers spurious wakeups.
        while (!stop_.wait_for(lock, 1s, [&] { return stopping_; })) {
            // A stopped status is taken as the device being lost: it is paused, its handler is
            // told once on this watcher thread, and watching ends.
            if (SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED) continue;
            SDL_PauseAudioDevice(device_, 1);
            const char* text = input_ ? "the microphone is gone" : "the speaker is gone";
            if (input_)
                input_->on_error(text);
            else
                output_->on_error(text);
            return;
        }
    }
};

class SdlBackend final : public AudioBackend {
public:
    SdlBackend() : sdl_(std::make_shared<SdlAudio>()) {}

    std::string output_name() override {
        if (!sdl_->ok()) return {};
        const std::string driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
        // On PulseAudio or PipeWire the sink's description is asked for, with a one-second limit;
        // when that yields nothing, SDL's default device name is used.
        if (driver == "pulseaudio" || driver == "pipewire")
            if (auto text = default_sink_description(1s)) return *text;
        char* name = nullptr;
        SDL_AudioSpec spec{};
        // SDL allocates the name and SDL_free releases it; a failed call or a null name gives an
        // empty string.
        if (SDL_GetDefaultAudioInfo(&name, &spec, 0) != 0 || !name) return {};
        std::string text = name;
        SDL_free(name);
        return text;
    }

    DeviceQuery input_config() override { return query(true); }
    DeviceQuery output_config() override { return query(false); }

    StreamResult open_input(const DeviceConfig& config, std::unique_ptr<InputHandler> handler) override {
        return open(config, std::move(handler), nullptr);
    }
    StreamResult open_output(const DeviceConfig& config, std::unique_ptr<OutputHandler> handler) override {
        return open(config, nullptr, std::move(handler));
    }

private:
    std::shared_ptr<SdlAudio> sdl_;

    DeviceQuery query(bool capture) {
        if (!sdl_->ok()) return {DeviceQuery::Failed, {}, sdl_->error()};
        char* name = nullptr;
        SDL_AudioSpec spec{};
        // When SDL knows the default device, its spec is used as is. Otherwise no devices at all
        // means Missing, and device 0's spec is used if it looks valid.
        if (SDL_GetDefaultAudioInfo(&name, &spec, capture) == 0) {
            SDL_free(name);
        } else {
            if (SDL_GetNumAudioDevices(capture) <= 0) return {DeviceQuery::Missing, {}, {}};
            // Drivers that cannot tell the default device's format (the disk driver) get a common
            // one that SDL converts from.
            if (SDL_GetAudioDeviceSpec(0, capture, &spec) != 0 || spec.freq <= 0 || spec.channels == 0) {
                spec.freq = 48000;
                spec.channels = capture ? 1 : 2;
                spec.format = AUDIO_F32SYS;
            }
        }
        // 16-bit devices are taken as they are; SDL hands anything else over as 32-bit float.
        const SampleFormat format = spec.format == AUDIO_S16SYS ? SampleFormat::I16 : SampleFormat::F32;
        return {DeviceQuery::Found, DeviceConfig{spec.channels, std::uint32_t(spec.freq), format, 0}, {}};
    }

    StreamResult open(const DeviceConfig& config, std::unique_ptr<InputHandler> input,
                      std::unique_ptr<OutputHandler> output) {
        if (!sdl_->ok()) return {nullptr, sdl_->error()};
        const std::size_t bytes = config.format == SampleFormat::I16 ? 2 : 4;
        auto stream = std::make_unique<SdlStream>(sdl_, std::move(input), std::move(output), bytes);
        std::string error = stream->open(config);
        if (!error.empty()) return {nullptr, std::move(error)};
        return {std::move(stream), {}};
    }
};

}  // namespace

std::unique_ptr<AudioBackend> sdl_backend() { return std::make_unique<SdlBackend>(); }

}  // namespace voice
