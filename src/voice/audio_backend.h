#pragma once
// The device layer under a call's audio: the default microphone and speaker, their formats, and
// streams whose callbacks run on the audio system's threads. SDL fills it in the program; tests
// put in a fake that drives the callbacks themselves.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace voice {

enum class SampleFormat { I8, I16, I24, I32, I64, U8, U16, U32, U64, F32, F64 };
std::string_view format_name(SampleFormat format);

struct DeviceConfig {
    std::uint16_t channels = 1;
    std::uint32_t rate = 48000;  // Hz
    SampleFormat format = SampleFormat::F32;
    std::uint32_t frames = 0;    // frames per callback; 0: the device's own choice
};

// The default device's configuration, or why there is none.
struct DeviceQuery {
    enum Kind { Found, Missing, Failed } kind = Missing;
    DeviceConfig config;
    std::string error;  // Failed: the device layer's text
};

// Callbacks of a stream. They run on a real-time thread: bounded work, no allocation, no throw.
// Samples are interleaved, in the stream's format (std::int16_t or float), `count` samples.
class InputHandler {
public:
    virtual ~InputHandler() = default;
    virtual void on_input(const void* samples, std::size_t count) noexcept = 0;
    // The stream failed or its device went away; the stream is paused.
    virtual void on_error(std::string_view text) noexcept = 0;
};

class OutputHandler {
public:
    virtual ~OutputHandler() = default;
    // Fills all `count` samples.
    virtual void on_output(void* samples, std::size_t count) noexcept = 0;
    virtual void on_error(std::string_view text) noexcept = 0;
};

// A running stream; destroying it stops the callbacks before the handler goes.
class AudioStream {
public:
    virtual ~AudioStream() = default;
};

struct StreamResult {
    std::unique_ptr<AudioStream> stream;  // empty on failure
    std::string error;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // What describes the default output device (name, active port, form factor); empty when unknown.
    virtual std::string output_name() = 0;
    virtual DeviceQuery input_config() = 0;
    virtual DeviceQuery output_config() = 0;
    // Builds and starts a stream on the default device that exchanges samples in exactly `config`
    // (the device layer converts when the device differs).
    virtual StreamResult open_input(const DeviceConfig& config, std::unique_ptr<InputHandler> handler) = 0;
    virtual StreamResult open_output(const DeviceConfig& config, std::unique_ptr<OutputHandler> handler) = 0;
};

// The program's device layer: SDL's audio subsystem, headphones read through PulseAudio.
std::unique_ptr<AudioBackend> sdl_backend();

}  // namespace voice
