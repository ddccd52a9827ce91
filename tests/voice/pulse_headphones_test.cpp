// Headphones told from the sound server's own description of its default output: a private
// PulseAudio with null sinks whose form factors differ, in a runtime folder of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "process/runner.h"
#include "support/eventually.h"
#include "support/temp_home.h"
#include "voice/audio_backend.h"
#include "voice/pulse_sink.h"
#include "voice/start.h"

namespace {

using namespace std::chrono_literals;
using testing_support::eventually;

// Starts a PulseAudio server of the test's own on a socket under the temporary root, with two null
// sinks that differ in form factor. PULSE_SERVER is then pointed at it, so both pactl and the code
// under test talk only to this server.
class PrivatePulse : public testing::Test {
protected:
    testing_support::TempHome home;
    std::filesystem::path socket = home.root() / "pulse-native";
    std::optional<process::Detached> server;

    void SetUp() override {
        std::filesystem::create_directories(home.root() / "run");
        // -n skips the default script, so only the listed modules load. Anonymous auth on the unix
        // socket lets clients connect without a cookie, and an idle time of -1 keeps the server up
        // between cases.
        process::Command command({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                  "--disable-shm=yes", "--log-target=stderr",
                                  "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket.string(),
                                  "-L", "module-null-sink sink_name=phones sink_properties='device.description=Phones "
                                        "device.form_factor=headphone'",
                                  "-L", "module-null-sink sink_name=desk sink_properties='device.description=Desk "
                                        "device.form_factor=speaker'"});
        // HOME and XDG_RUNTIME_DIR are moved into the temporary tree, so the server uses no
        // configuration or runtime folder of the real user.
        command.env.set("HOME", home.home().string()).set("XDG_RUNTIME_DIR", (home.root() / "run").string());
        process::StartError error;
        server = process::start_detached(command, &error);
        // Where pulseaudio cannot be launched the test is skipped rather than failed.
        if (!server) GTEST_SKIP() << "PulseAudio could not be started here: " << error.text;
        setenv("PULSE_SERVER", ("unix:" + socket.string()).c_str(), 1);
        // Polls with short 200 ms queries for up to ten seconds, because the server needs time
        // before it answers on its socket.
        if (!eventually([&] { return voice::default_sink_description(200ms).has_value(); }, 10s))
            GTEST_SKIP() << "The private PulseAudio did not come up (not installed, or refused to run here)";
    }
    // Both variables are cleared so later tests do not reach this server; SDL_AUDIODRIVER is set
    // only by DefaultSinkDecides.
    void TearDown() override {
        unsetenv("PULSE_SERVER");
        unsetenv("SDL_AUDIODRIVER");
        if (server) server->stop();
    }
    // pactl finds the private server through the PULSE_SERVER variable set in SetUp.
    void set_default(const std::string& sink) {
        process::Command command({"pactl", "set-default-sink", sink});
        command.timeout_ms = 10000;
        ASSERT_TRUE(process::run(command).ok());
    }
};

// The description text is the sink's description and its form factor joined by a space, and
// is_headphones decides from that text alone. The phones case runs last, so it is the default when
// the SDL check below asks.
TEST_F(PrivatePulse, DefaultSinkDecides) {
    struct Case {
        std::string sink, words;
        bool headphones;
    };
    for (const Case& c : {Case{"desk", "Desk speaker", false}, Case{"phones", "Phones headphone", true}}) {
        set_default(c.sink);
        const std::optional<std::string> text = voice::default_sink_description(2s);
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, c.words);
        EXPECT_EQ(voice::is_headphones(*text), c.headphones) << *text;
    }
    // The device layer asks the same server when SDL plays through it.
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    // SDL, sent through PulseAudio, reports the same default output as default_sink_description.
    EXPECT_EQ(voice::sdl_backend()->output_name(), "Phones headphone");
}

TEST(PulseSink, NoServerIsNothingAndStartsNone) {
    testing_support::TempHome home;
    setenv("PULSE_SERVER", ("unix:" + (home.root() / "nobody-here").string()).c_str(), 1);
    // A socket path with nothing listening gives nullopt within the timeout.
    EXPECT_EQ(voice::default_sink_description(2s), std::nullopt);
    unsetenv("PULSE_SERVER");
}

}  // namespace
