#pragma once
// The model's audio on the wire: 24 kHz mono 16-bit little-endian PCM, carried as Base64 text,
// and the linear resampler between a device's rate and the model's.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace voice {

// Standard Base64 with padding.
std::string base64_encode(std::span<const std::uint8_t> bytes);
// Standard Base64; the padding may be left out. Nothing for any other character or a cut group.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

// Each sample clamped to -1..1, times 32767 truncated toward zero, written little-endian.
std::vector<std::uint8_t> pcm16_from_floats(std::span<const float> samples);
// Each byte pair as a little-endian signed value / 32768; a trailing odd byte is ignored.
std::vector<float> floats_from_pcm16(std::span<const std::uint8_t> bytes);

// Linear interpolation with one input sample of delay, continuous across calls.
struct Resampler {
    double step = 1;  // input samples per output sample
    double pos = 0;
    float last = 0;

    std::vector<float> run(std::span<const float> input);
};

}  // namespace voice
