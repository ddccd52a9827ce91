// Echo cancelling end to end on a fake device layer: the speaker plays seeded noise, the
// microphone hears it back 30 ms later at half strength while someone speaks in bursts (a tone).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "../voice/fake_audio.h"
#include "echo/voice_io.h"
#include "support/manual_clock.h"
#include "voice/audio_link.h"

namespace {

constexpr std::size_t kRate = 24000, kStep = 240, kDelay = 720, kBurst = 7200;  // 10 ms, 30 ms, 300 ms
constexpr double kPi = 3.14159265358979323846;

// Someone speaks a third of the time, in 300 ms bursts.
bool speaking(std::size_t burst) { return burst % 3 == 0; }
float tone(std::size_t i) { return speaking(i / kBurst) ? 0.1f * float(std::sin(2 * kPi * 440 * double(i) / kRate)) : 0.f; }

TEST(EchoCancelling, EchoDropsAndTheVoiceStays) {
    testing_support::FakeAudio fake;
    testing_support::ManualClock clock;
    auto link = std::make_shared<voice::AudioLink>();
    auto shared = std::make_shared<voice::Call::Shared>();
    echo::Started started = echo::start(fake, link, shared, clock);
    ASSERT_TRUE(started.io) << started.error;
    EXPECT_EQ(link->mic_rate, 24000u);
    EXPECT_EQ(link->speaker_rate, 24000u);

    const std::size_t total = 8 * kRate;
    std::vector<float> far(total);
    std::mt19937 random(7);
    // Noise with a speech-like envelope: 150 ms pieces at random strengths, some silent, so that
    // the preprocessor cannot take the echo for steady background noise.
    std::normal_distribution<float> noise(0.f, 0.2f);
    std::uniform_real_distribution<float> strength(0.f, 1.f);
    float piece = 0;
    for (std::size_t i = 0; i < total; ++i) {
        if (i % 3600 == 0) piece = strength(random) < 0.3f ? 0.f : strength(random);
        far[i] = std::clamp(piece * noise(random), -1.f, 1.f);
    }
    {
        std::lock_guard lock(link->speaker_mutex);
        link->speaker.push_growing(far);
    }

    std::vector<float> played, echo, out, taken;
    for (std::size_t t = 0; t < total; t += kStep) {
        const std::vector<float> now = fake.play<float>(kStep);
        played.insert(played.end(), now.begin(), now.end());
        std::vector<float> mic(kStep);
        for (std::size_t i = 0; i < kStep; ++i) {
            const std::size_t n = t + i;
            echo.push_back(n >= kDelay ? 0.5f * played[n - kDelay] : 0.f);
            mic[i] = echo.back() + tone(n);
        }
        fake.capture<float>(mic);
        std::lock_guard lock(link->mic_mutex);
        link->mic.take_all(taken);
        out.insert(out.end(), taken.begin(), taken.end());
    }
    ASSERT_EQ(played, far);  // the speaker played the queue as it was
    ASSERT_EQ(out.size(), total);

    // After four seconds to adapt: the echo alone (between bursts) is at least 10 dB weaker, and
    // the bursts keep most of their strength.
    double echo_energy = 0, left_energy = 0;
    for (std::size_t b = 4 * kRate / kBurst; b + 1 < total / kBurst; ++b) {
        const std::size_t from = b * kBurst, to = from + kBurst;
        if (!speaking(b)) {
            for (std::size_t i = from; i < to; ++i) {
                echo_energy += double(echo[i]) * echo[i];
                left_energy += double(out[i]) * out[i];
            }
        } else {
            double sin_part = 0, cos_part = 0;  // the 440 Hz component over the settled part
            const std::size_t settled = from + kBurst / 4;
            for (std::size_t i = settled; i < to; ++i) {
                const double w = 2 * kPi * 440 * double(i) / kRate;
                sin_part += out[i] * std::sin(w);
                cos_part += out[i] * std::cos(w);
            }
            const double amplitude = 2 * std::hypot(sin_part, cos_part) / double(to - settled);
            EXPECT_GT(amplitude, 0.08) << "burst " << b;
        }
    }
    EXPECT_GE(10 * std::log10(echo_energy / left_energy), 10.0);
    std::lock_guard lock(shared->mutex);
    EXPECT_GT(shared->call.peak, 0.f);
}

// The speaker's pulls go on when the queue runs dry: zeros, never old samples.
TEST(EchoCancelling, DrySpeakerPlaysSilence) {
    testing_support::FakeAudio fake;
    testing_support::ManualClock clock;
    auto link = std::make_shared<voice::AudioLink>();
    echo::Started started = echo::start(fake, link, std::make_shared<voice::Call::Shared>(), clock);
    ASSERT_TRUE(started.io);
    {
        const std::vector<float> two = {0.5f, 0.25f};
        std::lock_guard lock(link->speaker_mutex);
        link->speaker.push_growing(two);
    }
    EXPECT_EQ(fake.play<float>(4), (std::vector<float>{0.5f, 0.25f, 0.f, 0.f}));
    EXPECT_EQ(fake.play<float>(2), (std::vector<float>{0.f, 0.f}));
    EXPECT_EQ(link->last_pull_ms.load(), clock.ms);
}

}  // namespace
