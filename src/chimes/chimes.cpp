/*
 * Synthesises a fixed table of named chimes, encodes them as 16-bit mono WAV and caches each one
 * as a file under the data folder. find looks a name up in the table that chimes() builds once.
 * synthesize mixes every note of the chime into a float buffer, normalises it and converts it to
 * integers. wav_bytes wraps the samples in a header, and file writes that result through a
 * temporary name the first time it is asked, then only returns the existing path.
 */
#include "chimes/chimes.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace chimes {

namespace {

struct Partial {
    float ratio, amplitude;
};

const std::vector<Partial> kBell = {{1, 1.0f}, {2, 0.28f}, {3.01f, 0.08f}};
const std::vector<Partial> kHollow = {{1, 1.0f}, {3, 0.3f}, {5, 0.15f}};
const std::vector<Partial> kWooden = {{1, 1.0f}, {3.9f, 0.22f}, {9.2f, 0.04f}};
const std::vector<Partial> kGlass = {{1, 1.0f}, {2.71f, 0.35f}, {5.15f, 0.12f}};
const std::vector<Partial> kSoft = {{1, 1.0f}, {2, 0.12f}};

// A note starts `start` seconds into the chime and lasts `duration` seconds. freq is in Hz, gain
// scales its whole contribution, and partials points at one of the shared tables above.
struct Note {
    const std::vector<Partial>* partials;
    float freq, start, duration, gain;
};

struct Chime {
    const char* name;
    std::vector<Note> notes;
};

// The table is built on the first call and kept for the program's life, so the pointers that find
// returns stay valid.
const std::vector<Chime>& chimes() {
    static const std::vector<Chime> all = {
        {"Soft bell", {{&kBell, 880, 0, 1.1f, 1.0f}}},
        {"Two notes", {{&kSoft, 1046.5f, 0, 0.7f, 0.9f}, {&kSoft, 1318.5f, 0.13f, 0.9f, 0.8f}}},
        {"Warm hum", {{&kSoft, 440, 0, 1.0f, 0.9f}, {&kSoft, 659.25f, 0.02f, 1.0f, 0.5f}}},
        {"Rising",
         {{&kSoft, 659.25f, 0, 0.5f, 0.8f}, {&kSoft, 783.99f, 0.1f, 0.5f, 0.8f}, {&kSoft, 1046.5f, 0.2f, 0.8f, 0.9f}}},
        {"Droplet", {{&kSoft, 1567.98f, 0, 0.28f, 0.9f}, {&kSoft, 1174.66f, 0.07f, 0.35f, 0.6f}}},
        {"Marimba", {{&kWooden, 783.99f, 0, 0.45f, 1.0f}, {&kWooden, 1046.5f, 0.11f, 0.55f, 0.9f}}},
        {"Knock knock", {{&kWooden, 196, 0, 0.14f, 1.0f}, {&kWooden, 185, 0.17f, 0.16f, 0.9f}}},
        {"Wind chime",
         {{&kBell, 1567.98f, 0, 1.2f, 0.7f}, {&kBell, 2093, 0.09f, 1.2f, 0.5f}, {&kBell, 1760, 0.2f, 1.3f, 0.55f}}},
        {"Glass bowl", {{&kGlass, 523.25f, 0, 1.6f, 1.0f}}},
        {"Retro beep", {{&kHollow, 987.77f, 0, 0.11f, 0.8f}, {&kHollow, 987.77f, 0.16f, 0.13f, 0.8f}}},
        {"Doors ding", {{&kBell, 1318.5f, 0, 0.6f, 1.0f}, {&kSoft, 1975.5f, 0, 0.45f, 0.45f}}},
        {"Little tada",
         {{&kBell, 783.99f, 0, 0.25f, 0.7f},
          {&kBell, 783.99f, 0.12f, 0.25f, 0.7f},
          {&kBell, 1046.5f, 0.26f, 0.9f, 0.9f},
          {&kSoft, 1318.5f, 0.26f, 0.9f, 0.6f}}},
        {"Doors start",
         {{&kBell, 523.25f, 0, 1.2f, 0.7f},
          {&kBell, 659.25f, 0.16f, 1.1f, 0.7f},
          {&kBell, 783.99f, 0.32f, 1.0f, 0.7f},
          {&kBell, 1046.5f, 0.52f, 1.5f, 0.9f},
          {&kSoft, 261.63f, 0.52f, 1.5f, 0.5f}}},
    };
    return all;
}

const Chime* find(const std::string& name) {
    for (const Chime& c : chimes())
        if (name == c.name) return &c;
    return nullptr;
}

// The WAV header written by wav_bytes hard-codes the same rate, so both must change together.
constexpr float kRate = 44100.0f;

void put_u32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xFF);
}
void put_u16(std::vector<unsigned char>& out, std::uint16_t v) {
    out.push_back(v & 0xFF);
    out.push_back(v >> 8);
}
void put_tag(std::vector<unsigned char>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}

// Builds the file-name form of a chime name by turning spaces into dashes and letters to lower
// case, so "Knock knock" gives "knock-knock".
std::string slug(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return c == ' ' ? '-' : char(std::tolower(c)); });
    return name;
}

}  // namespace

bool is_chime(const std::string& name) { return find(name) != nullptr; }

std::vector<std::int16_t> synthesize(const std::string& name) {
    const Chime* chime = find(name);
    if (!chime) return {};
    float end = 0.0f;
    for (const Note& n : chime->notes) end = std::max(end, n.start + n.duration);
    // The buffer runs 50 ms past the latest note end. For "Two notes" the end is max(0.7, 0.13 +
    // 0.9) = 1.03 s, giving about 1.08 × 44100 ≈ 47628 samples.
    auto total = std::size_t(std::trunc((end + 0.05f) * kRate));
    std::vector<float> buf(total, 0.0f);
    const float tau = 2.0f * std::numbers::pi_v<float>;
    for (const Note& n : chime->notes) {
        auto count = std::size_t(std::trunc(n.duration * kRate));
        auto first = std::size_t(std::trunc(n.start * kRate));
        for (std::size_t i = 0; i < count; ++i) {
            float t = float(i) / kRate;
            // Fades the note overall to e^-5 (about 0.7%) by its end, whatever its length.
            float envelope = std::exp(-5.0f * t / n.duration);
            // Ramps linearly to zero over the last 50 ms, so the note ends at silence instead of
            // cutting off.
            float release = std::clamp((n.duration - t) / 0.05f, 0.0f, 1.0f);
            float attack = std::min(t / 0.006f, 1.0f);
            float sum = 0.0f;
            for (std::size_t k = 0; k < n.partials->size(); ++k) {
                const Partial& p = (*n.partials)[k];
                // Higher partials fade faster: the rates are 2, 7 and 12 per duration for k = 0, 1
                // and 2.
                float decay = std::exp(-2.0f * (1.0f + 2.5f * float(k)) * t / n.duration);
                sum += p.amplitude * std::sin(t * (tau * n.freq) * p.ratio) * decay;
            }
            // Keeps writes inside the buffer; overlapping notes add together.
            if (first + i < total) buf[first + i] += release * envelope * attack * sum * n.gain;
        }
    }
    // Starting above zero means a silent buffer never divides by zero. Dividing by the peak puts
    // the loudest sample at 0.22 of full scale, however many notes overlap.
    float peak = 0.000001f;
    for (float s : buf) peak = std::max(peak, std::fabs(s));
    std::vector<std::int16_t> samples(total);
    for (std::size_t i = 0; i < total; ++i) {
        float s = std::clamp(buf[i] / peak * 0.22f, -1.0f, 1.0f);
        samples[i] = std::int16_t(std::trunc(s * 32767.0f));
    }
    return samples;
}

std::vector<unsigned char> wav_bytes(const std::vector<std::int16_t>& samples) {
    std::vector<unsigned char> out;
    auto data_size = std::uint32_t(samples.size() * 2);
    out.reserve(44 + data_size);
    put_tag(out, "RIFF");
    // The RIFF size counts everything after these first 8 bytes: the remaining 36 header bytes
    // plus the data.
    put_u32(out, 36 + data_size);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    // The format chunk is 16 bytes: format 1 (PCM), 1 channel, 44100 Hz, byte rate 44100 × 2 =
    // 88200, block align 2 and 16 bits per sample.
    put_u32(out, 16);
    put_u16(out, 1);
    put_u16(out, 1);
    put_u32(out, 44100);
    put_u32(out, 88200);
    put_u16(out, 2);
    put_u16(out, 16);
    put_tag(out, "data");
    put_u32(out, data_size);
    for (std::int16_t s : samples) put_u16(out, std::uint16_t(s));
    return out;
}

std::optional<std::filesystem::path> file(const std::filesystem::path& folder, const std::string& name) {
    if (!is_chime(name)) return std::nullopt;
    std::filesystem::path path = folder / "sounds" / ("v1-" + slug(name) + ".wav");
    std::error_code ec;
    // An existing file is reused as it is, without being regenerated or checked.
    if (std::filesystem::exists(path, ec)) return path;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return std::nullopt;
    std::vector<unsigned char> bytes = wav_bytes(synthesize(name));
    std::filesystem::path tmp = path;
    // Putting the process id in the temporary name keeps two running instances from writing the
    // same temporary file.
    tmp += ".tmp-" + std::to_string(getpid());
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return std::nullopt;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    // A failed close counts as a failed write. The file appears under its final name only through
    // this rename, and on any failure the temporary is removed and none is returned.
    if (ok) std::filesystem::rename(tmp, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(tmp, ec);
        return std::nullopt;
    }
    return path;
}

}  // namespace chimes
