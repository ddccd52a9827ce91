#pragma once
// A device layer for tests: default devices described by plain fields, and streams whose
// callbacks the test drives itself, on its own thread.
#include <span>
#include <string>
#include <vector>

#include "voice/audio_backend.h"

namespace testing_support {

class FakeAudio final : public voice::AudioBackend {
public:
    std::string name;  // the default output's description
    voice::DeviceQuery input{voice::DeviceQuery::Found, {1, 48000, voice::SampleFormat::F32, 0}, {}};
    voice::DeviceQuery output{voice::DeviceQuery::Found, {2, 48000, voice::SampleFormat::F32, 0}, {}};
    bool converts = true;  // false: a stream opens only at its device's own configuration
    std::string input_error, output_error;  // a failure to build the stream

    // The streams' handlers while they run, and what they were opened with.
    voice::InputHandler* mic = nullptr;
    voice::OutputHandler* speaker = nullptr;
    voice::DeviceConfig mic_config, speaker_config;

    std::string output_name() override { return name; }
    voice::DeviceQuery input_config() override { return input; }
    voice::DeviceQuery output_config() override { return output; }

    voice::StreamResult open_input(const voice::DeviceConfig& config,
                                   std::unique_ptr<voice::InputHandler> handler) override {
        if (auto error = refusal(config, input, input_error); !error.empty()) return {nullptr, error};
        mic = handler.get();
        mic_config = config;
        return {std::make_unique<Stream>(this, std::move(handler), nullptr), {}};
    }
    voice::StreamResult open_output(const voice::DeviceConfig& config,
                                    std::unique_ptr<voice::OutputHandler> handler) override {
        if (auto error = refusal(config, output, output_error); !error.empty()) return {nullptr, error};
        speaker = handler.get();
        speaker_config = config;
        return {std::make_unique<Stream>(this, nullptr, std::move(handler)), {}};
    }

    // The microphone hears `samples` (interleaved, in its format).
    template <class T>
    void capture(std::span<const T> samples) {
        mic->on_input(samples.data(), samples.size());
    }
    // The speaker asks for `count` samples (interleaved) of type T.
    template <class T>
    std::vector<T> play(std::size_t count) {
        std::vector<T> out(count, T(99));  // never left as it was
        speaker->on_output(out.data(), out.size());
        return out;
    }

private:
    struct Stream final : voice::AudioStream {
        Stream(FakeAudio* owner, std::unique_ptr<voice::InputHandler> in, std::unique_ptr<voice::OutputHandler> out)
            : owner(owner), in(std::move(in)), out(std::move(out)) {}
        ~Stream() override {
            if (in) owner->mic = nullptr;
            if (out) owner->speaker = nullptr;
        }
        FakeAudio* owner;
        std::unique_ptr<voice::InputHandler> in;
        std::unique_ptr<voice::OutputHandler> out;
    };

    std::string refusal(const voice::DeviceConfig& asked, const voice::DeviceQuery& device, const std::string& error) {
        if (!error.empty()) return error;
        if (device.kind == voice::DeviceQuery::Missing) return "no such device";
        if (device.kind == voice::DeviceQuery::Failed) return device.error;
        const voice::DeviceConfig& own = device.config;
        if (!converts && (asked.rate != own.rate || asked.channels != own.channels || asked.format != own.format))
            return "the device cannot convert";
        return {};
    }
};

}  // namespace testing_support
