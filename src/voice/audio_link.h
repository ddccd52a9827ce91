#pragma once
// Where the call's audio devices and its socket thread meet. The microphone side appends mono
// samples at its own rate; the socket thread takes them in chunks. The socket thread appends the
// model's speech, resampled to the speaker's rate; the speaker side takes from the front and
// stamps the time of each pull. Each buffer has its own lock, held only for a short step.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace voice {

struct AudioLink {
    AudioLink(std::uint32_t mic_rate, std::uint32_t speaker_rate) : mic_rate(mic_rate), speaker_rate(speaker_rate) {}

    const std::uint32_t mic_rate;      // Hz
    const std::uint32_t speaker_rate;  // Hz

    std::mutex mic_mutex;
    std::vector<float> mic;  // newest last; the microphone side caps it

    std::mutex speaker_mutex;
    std::deque<float> speaker;  // played from the front

    // Milliseconds since the epoch of the speaker's last pull (0: never).
    std::atomic<std::uint64_t> last_pull_ms{0};
};

}  // namespace voice
