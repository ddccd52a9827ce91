// Starting a call's audio on a fake device layer, and what the microphone and speaker callbacks
// do with the samples.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "fake_audio.h"
#include "support/manual_clock.h"
#include "voice/audio_link.h"
#include "voice/device_io.h"
#include "voice/start.h"

namespace {

using testing_support::FakeAudio;
using voice::DeviceQuery;
using voice::SampleFormat;

// Records what start_call hands to the session starter instead of launching the socket thread,
// plus anything written to standard error during start.
struct Started {
    std::unique_ptr<voice::Call> call;
    bool session = false;  // the socket thread would have started
    voice::CallConfig session_config;
    std::shared_ptr<voice::AudioLink> link;
    std::string err;  // standard error while starting
};

// The session lambda sets s.session, so s.session true means start_call reached the point of
// starting a session. The call id is 7.
Started start(FakeAudio& fake, voice::CallConfig config, const app::Clock& clock) {
    Started s;
    testing::internal::CaptureStderr();
    s.call = voice::start_call(7, config, fake, clock,
                               [&](voice::Call&, const voice::CallConfig& c, std::shared_ptr<voice::AudioLink> link) {
                                   s.session = true;
                                   s.session_config = c;
                                   s.link = std::move(link);
                               });
    s.err = testing::internal::GetCapturedStderr();
    return s;
}

// Copies the shared call state under its mutex, so assertions read one consistent snapshot without
// holding the lock.
voice::CallShared copy(const voice::Call& call) {
    std::lock_guard lock(call.shared->mutex);
    return call.shared->call;
}

// One row of the device-choice table: what setup changes, the expected state and echo/duplex
// flags, the rate given to the session, and which default-device streams the call holds.
struct Case {
    std::string name;
    std::function<void(FakeAudio&, voice::CallConfig&)> setup;
    std::string failure;  // empty: still connecting
    bool echo, half_duplex, session;
    std::uint32_t rate;    // of the microphone and the speaker the session is given
    bool mic, speaker;     // default-device streams kept by the call
    std::string err;       // in standard error
};

const std::string kEchoLine = "[call] echo cancelling unavailable, using normal audio: the device cannot convert\n";

class CallAudio : public testing::TestWithParam<Case> {};

// The default fake name is a speaker-type device (see Headphones.Names), and echo cancelling is
// requested unless setup turns it off. The mic ring holds five seconds: at 24000 Hz its capacity
// is 120000 samples.
TEST_P(CallAudio, ChoosesAndOpens) {
    const Case& c = GetParam();
    FakeAudio fake;
    fake.name = "Built-in Audio Analog Stereo analog-output-speaker Speakers internal";
    voice::CallConfig config;
    config.echo_cancel = true;
    c.setup(fake, config);
    testing_support::ManualClock clock;
    Started s = start(fake, config, clock);

    const voice::CallShared shared = copy(*s.call);
    if (c.failure.empty()) {
        EXPECT_TRUE(std::holds_alternative<voice::Connecting>(shared.state));
    } else {
        ASSERT_TRUE(std::holds_alternative<voice::Failed>(shared.state));
        EXPECT_EQ(std::get<voice::Failed>(shared.state).message, c.failure);
    }
    EXPECT_EQ(shared.started_ms, clock.ms);
    EXPECT_EQ(shared.echo, c.echo);
    EXPECT_EQ(shared.half_duplex, c.half_duplex);
    EXPECT_EQ(s.call->echo_io != nullptr, c.echo);
    EXPECT_EQ(s.call->mic != nullptr, c.mic);
    EXPECT_EQ(s.call->speaker != nullptr, c.speaker);
    EXPECT_EQ(s.err, c.err);
    ASSERT_EQ(s.session, c.session);
    if (!c.session) return;
    EXPECT_EQ(s.session_config.full_duplex, !c.half_duplex);
    EXPECT_EQ(s.link->mic_rate, c.rate);
    EXPECT_EQ(s.link->speaker_rate, c.rate);
    EXPECT_EQ(s.link->mic.capacity(), c.rate * 5);
    if (c.echo) {
        // When echo cancelling is used, both directions open as mono 24 kHz float. The 240 frames
        // are 10 ms at that rate.
        const voice::DeviceConfig both{1, 24000, SampleFormat::F32, 240};
        EXPECT_EQ(std::tie(fake.mic_config.channels, fake.mic_config.rate, fake.mic_config.format),
                  std::tie(both.channels, both.rate, both.format));
        EXPECT_EQ(std::tie(fake.speaker_config.channels, fake.speaker_config.rate),
                  std::tie(both.channels, both.rate));
    }
    // Destroying the call must close both fake streams.
    s.call.reset();  // the streams stop with the call
    EXPECT_EQ(fake.mic, nullptr);
    EXPECT_EQ(fake.speaker, nullptr);
}

// A device query with no config and no message, as for an absent device.
DeviceQuery missing() { return {DeviceQuery::Missing, {}, {}}; }

INSTANTIATE_TEST_SUITE_P(
    Table, CallAudio,
    testing::Values(
        Case{"EchoCancelling", [](FakeAudio&, voice::CallConfig&) {}, "", true, false, true, 24000, false, false, ""},
        Case{"EchoOffUsesTheDevicesHalfDuplex", [](FakeAudio&, voice::CallConfig& c) { c.echo_cancel = false; }, "",
             false, true, true, 48000, true, true, ""},
        Case{"HeadphonesInAnyCase", [](FakeAudio& f, voice::CallConfig&) { f.name = "Jo's AIRPODS Pro"; }, "", false,
             false, true, 48000, true, true, ""},
        Case{"FullDuplexSetting", [](FakeAudio&, voice::CallConfig& c) { c.full_duplex = true; }, "", false, false,
             true, 48000, true, true, ""},
        Case{"EchoFailsFallsBack", [](FakeAudio& f, voice::CallConfig&) { f.converts = false; }, "", false, true, true,
             48000, true, true, kEchoLine},
        Case{"NoMicrophone",
             [](FakeAudio& f, voice::CallConfig& c) {
                 c.echo_cancel = false;
                 f.input = missing();
             },
             "Microphone: no microphone found", false, true, false, 0, false, true, ""},
        Case{"TwentyFourBitMicrophone",
             [](FakeAudio& f, voice::CallConfig& c) {
                 c.echo_cancel = false;
                 f.input.config.format = SampleFormat::I24;
             },
             "Microphone: unsupported microphone format I24", false, true, false, 0, false, true, ""},
        Case{"BothFailShowsTheSpeaker",
             [](FakeAudio& f, voice::CallConfig&) {
                 f.input = missing();
                 f.output = {DeviceQuery::Failed, {}, "device busy"};
             },
             "Speaker: device busy", false, true, false, 0, false, false,
             "[call] echo cancelling unavailable, using normal audio: device busy\n"},
        Case{"SpeakerStreamFails",
             [](FakeAudio& f, voice::CallConfig& c) {
                 c.echo_cancel = false;
                 f.output.config.format = SampleFormat::F64;
             },
             "Speaker: unsupported speaker format F64", false, true, false, 0, true, false, ""}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A call on the default devices of a fake layer, the test holding the callbacks.
class CallAudioCallbacks : public testing::Test {
protected:
    FakeAudio fake;
    testing_support::ManualClock clock;
    Started s;

    // Echo cancelling off, so the call uses the default-device streams whose callbacks the fake
    // drives directly.
    void start_default() {
        voice::CallConfig config;
        config.echo_cancel = false;
        s = start(fake, config, clock);
        ASSERT_TRUE(s.session);
    }
    // Pushes under speaker_mutex, as the session side does, so the speaker callback sees the
    // samples on its next pull.
    void queue(const std::vector<float>& samples) {
        std::lock_guard lock(s.link->speaker_mutex);
        s.link->speaker.push_growing(samples);
    }
};

// A stereo 48 kHz microphone: frames averaged, 5 s kept, and the session told the rate (it then
// halves it with a resampler step of 2).
TEST_F(CallAudioCallbacks, StereoMicrophoneIsAveragedAndCapped) {
    // Stereo 16-bit at 48 kHz, mic samples are averaged to mono and capped at five seconds.
    fake.input.config = {2, 48000, SampleFormat::I16, 0};
    start_default();
    EXPECT_EQ(s.link->mic_rate, 48000u);

    // Left 0.5, right 0: the mono sample is 0.25. Six seconds, in callbacks of 480 frames.
    std::vector<std::int16_t> piece(960);
    // Worked numbers: 960 samples are 480 stereo frames. Left 16384 is 0.5 of full scale, so each
    // mono sample is 0.25. 600 callbacks give 288000 frames, six seconds, but only the last 240000
    // (5 × 48000) are kept.
    for (std::size_t i = 0; i < piece.size(); i += 2) piece[i] = 16384;
    for (int i = 0; i < 600; ++i) fake.capture<std::int16_t>(piece);
    std::vector<float> kept;
    {
        std::lock_guard lock(s.link->mic_mutex);
        s.link->mic.take_all(kept);
    }
    ASSERT_EQ(kept.size(), 240000u);
    EXPECT_EQ(kept.front(), 0.25f);
    EXPECT_EQ(kept.back(), 0.25f);
    const voice::CallShared shared = copy(*s.call);
    EXPECT_FLOAT_EQ(shared.peak, 0.25f);
    EXPECT_GT(shared.level, 0.24f);
}

// The level rule over one callback, a short last frame, and mute.
TEST_F(CallAudioCallbacks, LevelMovesWhileMutedButNothingIsKept) {
    // The level is smoothed as 0.7 × old + 0.3 × this callback's rms. The short last frame (0.8)
    // is averaged as if its missing channel were zero, giving 0.4.
    fake.input.config = {2, 16000, SampleFormat::F32, 0};
    start_default();

    // Frames (0.6, 0.2) and a short last frame (0.8): 0.4 and 0.4, rms 0.4.
    const std::vector<float> samples = {0.6f, 0.2f, 0.8f};
    fake.capture<float>(samples);
    voice::CallShared shared = copy(*s.call);
    EXPECT_FLOAT_EQ(shared.level, 0.3f * 0.4f);
    EXPECT_FLOAT_EQ(shared.peak, 0.4f);
    {
        std::lock_guard lock(s.link->mic_mutex);
        EXPECT_EQ(s.link->mic.size(), 2u);
    }

    s.call->toggle_mute();
    fake.capture<float>(samples);
    shared = copy(*s.call);
    // While muted, nothing is added to the ring, but the level still moves: 0.7 × 0.12 + 0.3 × 0.4
    // = 0.204.
    EXPECT_FLOAT_EQ(shared.level, 0.3f * 0.4f + 0.7f * 0.12f);
    std::lock_guard lock(s.link->mic_mutex);
    EXPECT_EQ(s.link->mic.size(), 2u);
}

// Each speaker sample goes to every channel; 16-bit output is truncated and clamped; a dry
// queue plays zeros; every pull is stamped.
TEST_F(CallAudioCallbacks, SpeakerWritesEveryChannelAndSilenceWhenDry) {
    // Two 16-bit channels; play(12) asks for 12 samples, six frames.
    fake.output.config = {2, 24000, SampleFormat::I16, 0};
    start_default();
    queue({0.5f, -1.5f, 1.0f, -0.00002f});
    // 0.5 × 32767 = 16383.5 truncates to 16383. -1.5 clamps to -32768 and 1.0 gives 32767.
    // -0.00002 gives -0.65, which truncates to 0. The last two frames find the queue empty and
    // play zeros.
    EXPECT_EQ(fake.play<std::int16_t>(12),
              (std::vector<std::int16_t>{16383, 16383, -32768, -32768, 32767, 32767, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.link->last_pull_ms.load(), clock.ms);
    // Even a pull from an empty queue updates last_pull_ms to the clock's new time.
    clock.advance(std::chrono::milliseconds(20));
    EXPECT_EQ(fake.play<std::int16_t>(3), (std::vector<std::int16_t>{0, 0, 0}));
    EXPECT_EQ(s.link->last_pull_ms.load(), clock.ms);
}

TEST_F(CallAudioCallbacks, FloatSpeakerTakesSamplesUnchanged) {
    fake.output.config = {1, 24000, SampleFormat::F32, 0};
    start_default();
    queue({0.25f, -1.5f});
    // Float output passes samples through without clamping (-1.5 stays -1.5), then zeros once the
    // queue runs dry.
    EXPECT_EQ(fake.play<float>(3), (std::vector<float>{0.25f, -1.5f, 0.f}));
}

// Device errors go to standard error with input/output prefixes and do not move the call out of
// Connecting.
TEST_F(CallAudioCallbacks, DeviceErrorsAreReportedAndTheCallGoesOn) {
    start_default();
    testing::internal::CaptureStderr();
    fake.mic->on_error("the microphone is gone");
    fake.speaker->on_error("the speaker is gone");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[call] input error: the microphone is gone\n[call] output error: the speaker is gone\n");
    EXPECT_TRUE(std::holds_alternative<voice::Connecting>(copy(*s.call).state));
}

TEST(Headphones, Names) {
    // "AirPods Pro" here and "Jo's AIRPODS Pro" in the table are both treated as headphones. The
    // built-in speaker name, HDMI and an empty name are not.
    for (const char* yes : {"AirPods Pro", "Built-in analog-output-headphones Headphones", "Galaxy Buds2",
                            "USB Headset", "Beats Flex", "EarPods", "Sony earphone"})
        EXPECT_TRUE(voice::is_headphones(yes)) << yes;
    for (const char* no : {"", "Built-in Audio Analog Stereo analog-output-speaker Speakers internal", "HDMI / DisplayPort"})
        EXPECT_FALSE(voice::is_headphones(no)) << no;
}

}  // namespace
