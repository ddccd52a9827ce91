/*
 * Moves samples between device callbacks and the call's audio link. The microphone callback
 * averages interleaved frames to mono, updates the shared level and, unless muted, appends to the
 * link's microphone queue. The speaker callback pulls mono samples from the speaker queue and
 * writes each onto every channel of its frame. Both work in blocks of kBlock frames in a member
 * array rather than allocating. open_input and open_output query the backend's default device,
 * refuse one that is missing, failed or not I16/F32, set the link's rate and hand the handler to
 * the backend.
 */
#include "voice/device_io.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "clock/clock.h"
#include "voice/audio_link.h"

namespace voice {

namespace {

// Callbacks work through their samples in blocks of this many frames, on memory of their own.
constexpr std::size_t kBlock = 2048;

// I16 is scaled by 1/32768 into -1..1; every other format is read as float, which holds only for
// the two formats `accepted` lets through.
float sample_at(const void* data, SampleFormat format, std::size_t i) {
    if (format == SampleFormat::I16) return float(static_cast<const std::int16_t*>(data)[i]) / 32768.f;
    return static_cast<const float*>(data)[i];
}

// Averages the frames [first, first + out.size()) of interleaved samples into `out`; a short last
// frame is still divided by the channel count. Returns the sum of squares.
double to_mono(const void* data, SampleFormat format, std::size_t channels, std::size_t count, std::size_t first,
               std::span<float> out) {
    double sum = 0;
    for (std::size_t f = 0; f < out.size(); ++f) {
        const std::size_t begin = (first + f) * channels;
        // `end` is capped at count, so a partial last frame averages only the samples present
        // while still dividing by channels: with 2 channels and count 5, frame 2 holds one sample
        // s and yields s/2.
        const std::size_t end = std::min(begin + channels, count);
        float acc = 0;
        for (std::size_t i = begin; i < end; ++i) acc += sample_at(data, format, i);
        const float mono = acc / float(channels);
        out[f] = mono;
        sum += double(mono) * mono;
    }
    return sum;
}

class MicInput final : public InputHandler {
public:
    MicInput(std::shared_ptr<Call::Shared> shared, std::shared_ptr<AudioLink> link, DeviceConfig config)
        : shared_(std::move(shared)), link_(std::move(link)), config_(config) {}

    void on_input(const void* data, std::size_t count) noexcept override {
        // A channel count of 0 is treated as 1 so the frame division is defined.
        const std::size_t channels = std::max<std::size_t>(config_.channels, 1);
        // Frames round up: 5 samples on 2 channels give 3 frames, the last one partial.
        const std::size_t frames = (count + channels - 1) / channels;
        double sum = 0;
        // This first pass serves only the level: each block overwrites the array, so afterwards it
        // holds just the last block.
        for (std::size_t f = 0; f < frames; f += kBlock)
            sum += to_mono(data, config_.format, channels, count, f, block(frames, f));
        // When muted the level still updates, so the meter moves, but nothing is queued.
        if (apply_level(*shared_, sum, frames)) return;
        std::lock_guard lock(link_->mic_mutex);
        // With at most one block the first pass left every mono sample in the array, so it is
        // pushed without converting again.
        if (frames <= kBlock) {  // the block still holds them
            link_->mic.push_capped(block(frames, 0));
            return;
        }
        // Longer buffers are converted a second time block by block, each pushed under the one
        // microphone lock held for the whole buffer.
        for (std::size_t f = 0; f < frames; f += kBlock) {
            to_mono(data, config_.format, channels, count, f, block(frames, f));
            link_->mic.push_capped(block(frames, f));
        }
    }
    void on_error(std::string_view text) noexcept override { report_input_error(text); }

private:
    std::shared_ptr<Call::Shared> shared_;
    std::shared_ptr<AudioLink> link_;
    DeviceConfig config_;
    std::array<float, kBlock> mono_{};

    // The block starting at frame `first`: min(kBlock, frames - first) frames, so 3000 frames give
    // 2048 and then 952.
    std::span<float> block(std::size_t frames, std::size_t first) {
        return std::span(mono_).first(std::min(kBlock, frames - first));
    }
};

class SpeakerOutput final : public OutputHandler {
public:
    SpeakerOutput(std::shared_ptr<AudioLink> link, DeviceConfig config, const app::Clock& clock)
        : link_(std::move(link)), config_(config), clock_(clock) {}

    void on_output(void* data, std::size_t count) noexcept override {
        const std::size_t channels = std::max<std::size_t>(config_.channels, 1);
        const std::size_t frames = (count + channels - 1) / channels;
        // Each block is filled from the speaker queue and then every mono sample is copied to all
        // channels of its frame, with `end` capped at count for a partial last frame.
        for (std::size_t first = 0; first < frames; first += kBlock) {
            const std::span<float> mono = std::span(mono_).first(std::min(kBlock, frames - first));
            pull_speaker(*link_, clock_, mono);
            for (std::size_t f = 0; f < mono.size(); ++f) {
                const std::size_t begin = (first + f) * channels;
                const std::size_t end = std::min(begin + channels, count);
                for (std::size_t i = begin; i < end; ++i) write(data, i, mono[f]);
            }
        }
    }
    void on_error(std::string_view text) noexcept override { report_output_error(text); }

private:
    std::shared_ptr<AudioLink> link_;
    DeviceConfig config_;
    const app::Clock& clock_;
    std::array<float, kBlock> mono_{};

    void write(void* data, std::size_t i, float sample) const {
        if (config_.format == SampleFormat::I16) {
            // NaN becomes 0 and the value is clamped before the cast, since converting an
            // out-of-range float to an integer is undefined; 1.0 gives 32767.
            const float scaled = std::isnan(sample) ? 0.f : std::clamp(sample * 32767.f, -32768.f, 32767.f);
            static_cast<std::int16_t*>(data)[i] = std::int16_t(scaled);
        } else {
            static_cast<float*>(data)[i] = sample;
        }
    }
};

bool accepted(SampleFormat format) { return format == SampleFormat::I16 || format == SampleFormat::F32; }

}  // namespace

void report_input_error(std::string_view text) noexcept {
    std::fprintf(stderr, "[call] input error: %.*s\n", int(text.size()), text.data());
}

void report_output_error(std::string_view text) noexcept {
    std::fprintf(stderr, "[call] output error: %.*s\n", int(text.size()), text.data());
}

bool apply_level(Call::Shared& shared, double sum_of_squares, std::size_t count) noexcept {
    // Count 0 is treated as 1, so an empty buffer gives rms 0 instead of dividing by zero.
    const auto rms = float(std::sqrt(sum_of_squares / double(std::max<std::size_t>(count, 1))));
    std::lock_guard lock(shared.mutex);
    CallShared& call = shared.call;
    // Each callback moves the level 30% toward the new rms: level 0.5 with rms 0.1 becomes 0.38.
    // peak keeps the largest rms seen.
    call.level = 0.3f * rms + 0.7f * call.level;
    call.peak = std::max(call.peak, rms);
    return call.muted;
}

void feed_microphone(Call::Shared& shared, AudioLink& link, std::span<const float> mono) noexcept {
    double sum = 0;
    for (float s : mono) sum += double(s) * s;
    if (apply_level(shared, sum, mono.size())) return;
    std::lock_guard lock(link.mic_mutex);
    link.mic.push_capped(mono);
}

void pull_speaker(AudioLink& link, const app::Clock& clock, std::span<float> out) noexcept {
    // Stamped before the pop, so a pull from an empty queue still counts as a pull.
    link.last_pull_ms.store(clock.now_ms(), std::memory_order_relaxed);
    std::size_t got = 0;
    {
        std::lock_guard lock(link.speaker_mutex);
        got = link.speaker.pop(out);
    }
    // pop reports how many samples it wrote; the rest of `out` is zeroed, so an empty queue plays
    // silence.
    std::fill(out.begin() + std::ptrdiff_t(got), out.end(), 0.f);
}

namespace {

// Why the default device cannot be used, if it cannot.
std::optional<std::string> refusal(const DeviceQuery& device, const char* missing, const char* kind) {
    // Checked in order: a missing device, a failed query with the backend's own text, then the
    // sample format.
    if (device.kind == DeviceQuery::Missing) return std::string(missing);
    if (device.kind == DeviceQuery::Failed) return device.error;
    if (!accepted(device.config.format))
        return "unsupported " + std::string(kind) + " format " + std::string(format_name(device.config.format));
    return std::nullopt;
}

}  // namespace

StreamResult open_input(AudioBackend& backend, std::shared_ptr<Call::Shared> shared, std::shared_ptr<AudioLink> link) {
    const DeviceQuery device = backend.input_config();
    // A refused device returns a null stream with the reason before the link's rate is changed.
    if (auto error = refusal(device, "no microphone found", "microphone")) return {nullptr, *error};
    // The rate is set before the stream opens, so it is in place for the first callback.
    link->set_mic_rate(device.config.rate);
    return backend.open_input(device.config, std::make_unique<MicInput>(std::move(shared), link, device.config));
}

StreamResult open_output(AudioBackend& backend, std::shared_ptr<AudioLink> link, const app::Clock& clock) {
    const DeviceQuery device = backend.output_config();
    if (auto error = refusal(device, "no speaker found", "speaker")) return {nullptr, *error};
    link->set_speaker_rate(device.config.rate);
    return backend.open_output(device.config, std::make_unique<SpeakerOutput>(link, device.config, clock));
}

std::string_view format_name(SampleFormat format) {
    switch (format) {
        case SampleFormat::I8: return "I8";
        case SampleFormat::I16: return "I16";
        case SampleFormat::I24: return "I24";
        case SampleFormat::I32: return "I32";
        case SampleFormat::I64: return "I64";
        case SampleFormat::U8: return "U8";
        case SampleFormat::U16: return "U16";
        case SampleFormat::U32: return "U32";
        case SampleFormat::U64: return "U64";
        case SampleFormat::F32: return "F32";
        case SampleFormat::F64: return "F64";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

}  // namespace voice
