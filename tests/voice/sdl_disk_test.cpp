// The call's audio on SDL for real, with SDL's disk driver standing in for a sound card: a file
// is the microphone, another file receives what the speaker plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "clock/clock.h"
#include "support/eventually.h"
#include "support/temp_home.h"
#include "voice/audio_backend.h"
#include "voice/audio_link.h"
#include "voice/start.h"

namespace {

using testing_support::eventually;

// The fixture runs the real SDL backend on SDL's disk driver, with mic_file as the microphone and
// speaker_file as the speaker. backend and link are members so the test body can still reach them
// after start() returns.
class DiskAudio : public testing::Test {
protected:
    testing_support::TempHome home;
    std::filesystem::path mic_file = home.root() / "mic.raw", speaker_file = home.root() / "speaker.raw";
    std::unique_ptr<voice::AudioBackend> backend;
    std::shared_ptr<voice::AudioLink> link;

    void SetUp() override {
        // These variables are set before any test calls sdl_backend(), so the disk driver is
        // chosen and finds both files. TearDown clears them so later tests get SDL's default
        // driver.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILEIN", mic_file.c_str(), 1);
        setenv("SDL_DISKAUDIOFILE", speaker_file.c_str(), 1);
    }
    void TearDown() override {
        for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILEIN", "SDL_DISKAUDIOFILE"}) unsetenv(name);
    }

    // Writes bare native 32-bit floats with no header. The first test checks that the device
    // reports mono F32, which is the layout this file has to match.
    void write_mic(const std::vector<float>& samples) {
        std::ofstream(mic_file, std::ios::binary)
            .write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
    }
    std::vector<float> read_speaker() {
        std::ifstream in(speaker_file, std::ios::binary);
        // Reads the whole file. The float count rounds down, so a partial trailing sample is
        // dropped.
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<float> out(bytes.size() / sizeof(float));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
        return out;
    }
    std::unique_ptr<voice::Call> start(bool echo_cancel) {
        voice::CallConfig config;
        config.echo_cancel = echo_cancel;
        backend = voice::sdl_backend();
        return voice::start_call(1, config, *backend, app::system_clock(),
                                 [&](voice::Call&, const voice::CallConfig&, std::shared_ptr<voice::AudioLink> l) {
                                     link = std::move(l);
                                 });
    }
    // Peeks at the mic ring without consuming it: it pops every sample under mic_mutex, then
    // pushes the same count back with push_capped. This lets eventually() poll it again and again.
    std::vector<float> kept() {
        std::vector<float> out;
        std::lock_guard lock(link->mic_mutex);
        out.resize(link->mic.size());
        link->mic.pop(out);
        link->mic.push_capped(out);
        return out;
    }
    // Copies CallShared while holding its mutex, so state, peak and echo come from one snapshot.
    voice::CallShared copy(const voice::Call& call) {
        std::lock_guard lock(call.shared->mutex);
        return call.shared->call;
    }
};

std::vector<float> sine(std::size_t n, std::uint32_t rate) {
    std::vector<float> v(n);
    // A 440 Hz sine with amplitude 0.5. Its rms is 0.5/√2 ≈ 0.3536, the peak the first test
    // expects.
    for (std::size_t i = 0; i < n; ++i) v[i] = 0.5f * float(std::sin(2 * 3.14159265358979 * 440 * double(i) / rate));
    return v;
}

TEST_F(DiskAudio, ToneFileReachesTheMicrophone) {
    backend = voice::sdl_backend();
    const voice::DeviceQuery mic = backend->input_config();
    ASSERT_EQ(mic.kind, voice::DeviceQuery::Found) << mic.error;
    ASSERT_EQ(mic.config.channels, 1);
    ASSERT_EQ(mic.config.format, voice::SampleFormat::F32);
    // A quarter second at the device rate, for example 12000 samples at 48000 Hz.
    const std::vector<float> tone = sine(mic.config.rate / 4, mic.config.rate);
    write_mic(tone);

    auto call = start(false);
    // With no link, the call's state is read as Failed so its message shows in the assertion.
    ASSERT_TRUE(link) << std::get<voice::Failed>(copy(*call).state).message;
    EXPECT_EQ(link->mic_rate, mic.config.rate);
    ASSERT_TRUE(eventually([&] { return kept().size() >= tone.size(); }));
    const std::vector<float> got = kept();
    // More samples may follow the tone, so only the first tone.size() kept samples are compared.
    EXPECT_EQ(std::vector<float>(got.begin(), got.begin() + std::ptrdiff_t(tone.size())), tone);
    EXPECT_NEAR(copy(*call).peak, 0.3536f, 0.01f);  // the rms of the tone
}

TEST_F(DiskAudio, EchoCancellingRunsOnTheDevices) {
    // Half a second at 24000 Hz is 12000 samples, the count the wait below needs. With echo
    // cancelling on, the link's mic rate is expected to be 24000.
    write_mic(sine(24000 / 2, 24000));
    auto call = start(true);
    ASSERT_TRUE(link);
    EXPECT_TRUE(copy(*call).echo);
    EXPECT_EQ(link->mic_rate, 24000u);
    ASSERT_TRUE(eventually([&] { return kept().size() >= 12000 && copy(*call).peak > 0.1f; }));
}

TEST_F(DiskAudio, SpeakerQueueShowsUpInTheFile) {
    write_mic({});
    auto call = start(false);
    ASSERT_TRUE(link);
    // The ramp runs from 0.001 to 1.0. Every value is non-zero and distinct, so the first non-zero
    // sample in the file marks where the ramp begins.
    ASSERT_EQ(link->speaker_rate, 48000u);
    std::vector<float> ramp(1000);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i + 1) / 1000.f;
    {
        std::lock_guard lock(link->speaker_mutex);
        link->speaker.push_growing(ramp);
    }
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(link->speaker_mutex);
        return link->speaker.empty();
    }));
    // The file is read only after the devices close, so every played sample is in it.
    call.reset();  // closes the devices: the file is complete
    const std::vector<float> played = read_speaker();
    // The device may play silence before the ramp arrives. The output has two channels, so each
    // ramp value appears twice in a row.
    const auto first = std::find_if(played.begin(), played.end(), [](float s) { return s != 0.f; });
    ASSERT_GE(played.end() - first, std::ptrdiff_t(2 * ramp.size()));
    for (std::size_t i = 0; i < ramp.size(); ++i) {  // each sample on both channels
        ASSERT_EQ(first[std::ptrdiff_t(2 * i)], ramp[i]) << i;
        ASSERT_EQ(first[std::ptrdiff_t(2 * i + 1)], ramp[i]) << i;
    }
    // Once the queue is empty, only silence follows the ramp.
    EXPECT_TRUE(std::all_of(first + std::ptrdiff_t(2 * ramp.size()), played.end(), [](float s) { return s == 0.f; }));
    // A non-zero last pull time shows the device pulled from the speaker queue.
    EXPECT_GT(link->last_pull_ms.load(), 0u);
}

}  // namespace
