// The call's audio callbacks: echo cancelling per 10 ms frame, the microphone callback of the
// default device (averaging, level, capped append into a full buffer), the echo-cancelled one,
// and the 48→24 kHz resampler.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "clock/clock.h"
#include "echo/canceller.h"
#include "echo/voice_io.h"
#include "voice/audio_backend.h"
#include "voice/audio_link.h"
#include "voice/device_io.h"
#include "voice/pcm.h"

namespace {

std::vector<float> noise(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<float> d(0.f, 0.2f);
    std::vector<float> v(n);
    for (float& s : v) s = std::clamp(d(random), -1.f, 1.f);
    return v;
}

// Keeps the handlers so that the benchmark can call them as the audio thread would.
class Devices final : public voice::AudioBackend {
public:
    voice::DeviceConfig mic_device{2, 48000, voice::SampleFormat::I16, 0};
    std::unique_ptr<voice::InputHandler> mic;
    std::unique_ptr<voice::OutputHandler> speaker;

    std::string output_name() override { return {}; }
    voice::DeviceQuery input_config() override { return {voice::DeviceQuery::Found, mic_device, {}}; }
    voice::DeviceQuery output_config() override { return {voice::DeviceQuery::Found, {2, 48000, voice::SampleFormat::F32, 0}, {}}; }
    voice::StreamResult open_input(const voice::DeviceConfig&, std::unique_ptr<voice::InputHandler> h) override {
        mic = std::move(h);
        return {std::make_unique<voice::AudioStream>(), {}};
    }
    voice::StreamResult open_output(const voice::DeviceConfig&, std::unique_ptr<voice::OutputHandler> h) override {
        speaker = std::move(h);
        return {std::make_unique<voice::AudioStream>(), {}};
    }
};

// One 10 ms frame through SpeexDSP's canceller and preprocessor, by echo tail.
void BM_EchoCancelFrame(benchmark::State& state) {
    auto canceller = echo::Canceller::create(std::size_t(state.range(0)), nullptr);
    const std::vector<float> far = noise(48000, 1), mic = noise(48000, 2);
    std::vector<float> out(echo::kFrame);
    std::size_t at = 0;
    for (auto _ : state) {
        canceller->process(std::span(mic).subspan(at, echo::kFrame), std::span(far).subspan(at, echo::kFrame), out);
        benchmark::DoNotOptimize(out.data());
        at = (at + echo::kFrame) % (far.size() - echo::kFrame);
    }
}
BENCHMARK(BM_EchoCancelFrame)->Arg(4800)->Arg(6000)->Arg(7200)->Unit(benchmark::kMicrosecond);

// The echo path's two callbacks for `range` ms of audio: the speaker's pull and the microphone's
// cleaned append (one frame per 10 ms).
void BM_EchoCallbacks(benchmark::State& state) {
    Devices devices;
    auto link = std::make_shared<voice::AudioLink>();
    auto shared = std::make_shared<voice::Call::Shared>();
    echo::Started started = echo::start(devices, link, shared, app::system_clock());
    const std::size_t n = std::size_t(state.range(0)) * 24;
    const std::vector<float> mic = noise(n, 3);
    std::vector<float> played(n);
    const std::vector<float> far = noise(24000, 4);
    for (auto _ : state) {
        {
            std::lock_guard lock(link->speaker_mutex);
            if (link->speaker.size() < n) link->speaker.push_growing(far);
        }
        devices.speaker->on_output(played.data(), n);
        devices.mic->on_input(mic.data(), n);
    }
}
BENCHMARK(BM_EchoCallbacks)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

// The default microphone's callback, 10 ms of stereo 16-bit 48 kHz, into a buffer already full.
void BM_MicCallbackFull(benchmark::State& state) {
    Devices devices;
    auto link = std::make_shared<voice::AudioLink>();
    auto shared = std::make_shared<voice::Call::Shared>();
    voice::StreamResult stream = voice::open_input(devices, shared, link);
    std::vector<std::int16_t> piece(960);
    for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = std::int16_t(8000 * std::sin(double(i) * 0.05));
    for (int i = 0; i < 600; ++i) devices.mic->on_input(piece.data(), piece.size());  // 6 s: full
    for (auto _ : state) devices.mic->on_input(piece.data(), piece.size());
}
BENCHMARK(BM_MicCallbackFull)->Unit(benchmark::kNanosecond);

// The capped append alone when the 5 s buffer is full: 10 ms of 48 kHz mono.
void BM_CappedAppendFull(benchmark::State& state) {
    voice::SampleRing ring(240000);
    const std::vector<float> piece = noise(480, 5);
    while (ring.size() < ring.capacity()) ring.push_capped(piece);
    for (auto _ : state) {
        ring.push_capped(piece);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CappedAppendFull)->Unit(benchmark::kNanosecond);

// 48 kHz to 24 kHz, 40 ms pieces as the socket thread sends them.
void BM_Resample48To24(benchmark::State& state) {
    voice::Resampler resampler{2.0};
    const std::vector<float> piece = noise(1920, 6);
    for (auto _ : state) {
        auto out = resampler.run(piece);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Resample48To24)->Unit(benchmark::kMicrosecond);

}  // namespace
