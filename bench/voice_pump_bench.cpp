// The call's audio pump: one second of microphone audio resampled to 24 kHz, made 16-bit,
// Base64-coded and wrapped in its JSON event, in the 40 ms pieces the socket thread sends.
#include <benchmark/benchmark.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "voice/pcm.h"

static void BM_PumpOneSecond(benchmark::State& state) {
    const auto rate = std::uint32_t(state.range(0));
    const std::uint32_t chunk = rate / 25;
    std::vector<float> piece(chunk);
    for (std::uint32_t i = 0; i < chunk; ++i) piece[i] = 0.3f * std::sin(float(i) * 0.05f);
    voice::Resampler resampler{double(rate) / 24000.0};
    for (auto _ : state) {
        std::size_t sent = 0;
        for (int i = 0; i < 25; ++i) {
            const auto samples = resampler.run(piece);
            const std::string audio = voice::base64_encode(voice::pcm16_from_floats(samples));
            const std::string text = nlohmann::json{{"type", "input_audio_buffer.append"}, {"audio", audio}}.dump();
            sent += text.size();
        }
        benchmark::DoNotOptimize(sent);
    }
}
BENCHMARK(BM_PumpOneSecond)->Arg(24000)->Arg(48000)->Unit(benchmark::kMicrosecond);

// The speaker side: one second of the model's audio decoded and resampled to 48 kHz.
static void BM_SpeakerOneSecond(benchmark::State& state) {
    std::vector<float> second(24000);
    for (std::size_t i = 0; i < second.size(); ++i) second[i] = 0.3f * std::sin(float(i) * 0.05f);
    const std::string delta = voice::base64_encode(voice::pcm16_from_floats(second));
    voice::Resampler resampler{0.5};
    for (auto _ : state) {
        const auto bytes = voice::base64_decode(delta);
        auto out = resampler.run(voice::floats_from_pcm16(*bytes));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SpeakerOneSecond)->Unit(benchmark::kMicrosecond);
