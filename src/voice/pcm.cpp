/*
 * Converts audio between float samples and 16-bit little-endian PCM bytes, encodes and decodes
 * Base64 to carry them as text, and resamples by linear interpolation. The decode table is built
 * at compile time from the encoder's alphabet, with -1 for any byte outside it. Resampler keeps
 * its position and last sample between run calls, so consecutive buffers join without a gap.
 */
#include "voice/pcm.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace voice {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> decode_table() {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (int i = 0; i < 64; ++i) table[std::uint8_t(kAlphabet[i])] = std::int8_t(i);
    return table;
}
constexpr auto kDecode = decode_table();

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Four characters per started group of three bytes: 4 bytes give 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = std::uint32_t(bytes[i]) << 16 | std::uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two leftover bytes sit at the top of v; one byte gives two characters and "==",
        // two bytes give three characters and "=".
        std::uint32_t v = std::uint32_t(bytes[i]) << 16 | (rest == 2 ? std::uint32_t(bytes[i + 1]) << 8 : 0);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    // Up to two '=' at the very end; everything before them from the alphabet.
    std::size_t end = text.size();
    for (int pad = 0; pad < 2 && end > 0 && text[end - 1] == '='; ++pad) --end;
    // Padded text must be whole four-character groups; unpadded text may end in a short group.
    if (end < text.size() && text.size() % 4 != 0) return std::nullopt;
    // A remainder of 2 or 3 characters yields 1 or 2 bytes; 1 character gives only 6 bits.
    if (end % 4 == 1) return std::nullopt;  // a single leftover character holds no whole byte
    std::vector<std::uint8_t> out;
    out.reserve(end / 4 * 3 + 2);
    std::uint32_t acc = 0;
    int bits = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const int v = kDecode[std::uint8_t(text[i])];
        if (v < 0) return std::nullopt;
        acc = (acc << 6) | std::uint32_t(v);
        bits += 6;
        // A byte goes out once 8 bits are buffered and only the leftover low bits are kept, so acc
        // never holds more than 12 bits and trailing bits of a short group are dropped.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(std::uint8_t(acc >> bits));
            acc &= (1u << bits) - 1;
        }
    }
    return out;
}

std::vector<std::uint8_t> pcm16_from_floats(std::span<const float> samples) {
    std::vector<std::uint8_t> out(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // NaN clamps to nothing sensible; count it as silence.
        const float s = std::isnan(samples[i]) ? 0.f : std::clamp(samples[i], -1.f, 1.f);
        // 0.5 gives 16383.5, truncated to 16383; going through uint16 makes the shifts below split
        // a negative value into its two's-complement bytes.
        const auto v = std::uint16_t(std::int16_t(s * 32767.f));
        out[2 * i] = std::uint8_t(v & 0xFF);
        out[2 * i + 1] = std::uint8_t(v >> 8);
    }
    return out;
}

std::vector<float> floats_from_pcm16(std::span<const std::uint8_t> bytes) {
    std::vector<float> out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = float(std::int16_t(std::uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8))) / 32768.f;
    return out;
}

std::vector<float> Resampler::run(std::span<const float> input) {
    std::vector<float> out;
    if (input.empty()) return out;
    const auto n = double(input.size());
    // Position 0 is the previous call's last sample and input[i] sits at position i + 1; this is
    // the one-sample delay.
    auto work = [&](std::size_t i) { return i == 0 ? last : input[i - 1]; };
    if (step > 0) out.reserve(std::size_t((n - pos) / step) + 1);
    // A step of 0 or less produces no output and leaves pos alone rather than looping forever.
    // With step 2 over 4 inputs from pos 0, outputs come at 0 and 2 and the loop stops at 4.
    while (pos < n && step > 0) {
        const auto i = std::size_t(std::floor(pos));
        const auto f = float(pos - double(i));
        out.push_back((1 - f) * work(i) + f * work(i + 1));
        pos += step;
    }
    // pos carries over relative to the next buffer: ending at 4 with n 4 leaves 0, so the next
    // call starts on the sample kept in `last`.
    pos -= n;
    last = input.back();
    return out;
}

}  // namespace voice
