#pragma once
// Where the call's audio devices and its socket thread meet. The microphone side appends mono
// samples at its own rate, keeping the newest 5 s; the socket thread takes them in chunks. The
// socket thread appends the model's speech, resampled to the speaker's rate; the speaker side
// takes from the front and stamps the time of each pull. Each buffer has its own lock, held only
// for a short step; the callbacks' side of both never allocates.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "voice/sample_ring.h"

namespace voice {

struct AudioLink {
    AudioLink() = default;
    AudioLink(std::uint32_t mic_rate, std::uint32_t speaker_rate) { set_rates(mic_rate, speaker_rate); }

    // Set while the devices open, before any callback or the socket thread runs.
    void set_mic_rate(std::uint32_t rate) {
        mic_rate = rate;
        mic.reset(std::size_t(rate) * 5);
    }
    void set_speaker_rate(std::uint32_t rate) {
        speaker_rate = rate;
        speaker.reset(std::size_t(rate) * 2);  // grows when the model sends more ahead
    }
    void set_rates(std::uint32_t mic_hz, std::uint32_t speaker_hz) {
        set_mic_rate(mic_hz);
        set_speaker_rate(speaker_hz);
    }

    std::uint32_t mic_rate = 0;      // Hz
    std::uint32_t speaker_rate = 0;  // Hz

    std::mutex mic_mutex;
    SampleRing mic;  // newest last, at most 5 s

    std::mutex speaker_mutex;
    SampleRing speaker;  // played from the front

    // Milliseconds since the epoch of the speaker's last pull (0: never).
    std::atomic<std::uint64_t> last_pull_ms{0};
};

}  // namespace voice
