// The call's session against a TLS realtime service on loopback, with time on a clock the test
// moves: one scenario per row.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <thread>

#include "clock/clock.h"
#include "support/eventually.h"
#include "support/fake_realtime_server.h"
#include "support/temp_home.h"
#include "voice/audio_backend.h"
#include "voice/audio_link.h"
#include "voice/device_io.h"
#include "voice/endpoint.h"
#include "voice/events.h"
#include "voice/pcm.h"
#include "voice/session.h"
#include "voice/start.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing_support::eventually;
using testing_support::FakeRealtimeServer;

// Read by the call's thread while the test moves it.
class SteppedClock final : public app::Clock {
public:
    // Both readings load atomics, so the call's thread sees each advance without a lock.
    std::uint64_t now_ms() const override { return ms_.load(); }
    app::Instant now() const override { return app::Instant(std::chrono::nanoseconds(ns_.load())); }
    // Moves the wall-style milliseconds and the monotonic instant together, so timeouts read from
    // either view agree.
    void advance(std::chrono::milliseconds by) {
        ms_ += std::uint64_t(by.count());
        ns_ += std::chrono::nanoseconds(by).count();
    }

private:
    std::atomic<std::uint64_t> ms_{1'700'000'000'000};
    std::atomic<std::int64_t> ns_{std::chrono::nanoseconds(1000h).count()};
};

// One session under test. It holds a temporary home, a certificate and the fake TLS server that
// serves it, the stepped clock, shared call state and an audio link. The constructor trusts the
// certificate and points the session at the server through QUILLMESH_REALTIME_URL.
struct Rig {
    testing_support::TempHome home;
    testing_support::TestCertificate cert;
    FakeRealtimeServer server;
    SteppedClock clock;
    // Positional fields: key, model, voice, instructions, speed 1.0, a 10-minute limit and full
    // duplex on.
    voice::CallConfig config{"sk-test", "gpt-realtime-mini", "alloy", "Be brief.", 1.0f, 10, true, false};
    std::shared_ptr<voice::Call::Shared> shared = std::make_shared<voice::Call::Shared>();
    std::shared_ptr<voice::AudioLink> audio = std::make_shared<voice::AudioLink>(24000, 24000);
    std::future<std::optional<std::string>> outcome;

    // The certificate is made for san, so a row can hand the server a certificate whose name does
    // not match the loopback address.
    explicit Rig(const std::string& san) : cert(testing_support::make_certificate(san)), server(cert) {
        trust(cert);
        setenv("QUILLMESH_REALTIME_URL", server.url().c_str(), 1);
    }
    // Setting dropped tells the call's thread to stop. The wait before the members go is bounded;
    // the std::async future's own destructor would still block until the thread returns.
    ~Rig() {
        {
            std::lock_guard lock(shared->mutex);
            shared->dropped = true;
        }
        if (outcome.valid()) outcome.wait_for(20s);
        unsetenv("QUILLMESH_REALTIME_URL");
        unsetenv("SSL_CERT_FILE");
    }

    void trust(const testing_support::TestCertificate& c) {
        auto file = testing_support::write_file(home.root() / "ca.pem", c.cert_pem);
        setenv("SSL_CERT_FILE", file.c_str(), 1);
    }
    void start() {
        // The endpoint is read from the environment only here, at start, so a row's before step
        // may still change the URL.
        voice::SocketParts parts{shared, audio, nullptr, &clock, voice::endpoint_from_environment()};
        // run_socket runs on its own thread. Its result is nullopt for a call that ended normally,
        // or a message for one that failed.
        outcome = std::async(std::launch::async, [this, parts] { return voice::run_socket(config, parts); });
    }
    // A call the script left running is ended the way the window ends it.
    void end() {
        // Sends End only while the thread runs and the client has not closed, then drains the
        // client's remaining events so its close can complete.
        if (outcome.valid() && !ended() && !server.client_closed) {
            command(voice::Cmd::End);
            while (server.next()) {
            }
        }
    }
    std::optional<std::string> result() {
        // A bounded wait, so a thread that hangs fails the test instead of blocking it.
        if (outcome.wait_for(20s) != std::future_status::ready) {
            ADD_FAILURE() << "the call's thread did not end";
            return "(still running)";
        }
        return outcome.get();
    }
    bool ended() const { return outcome.wait_for(0s) == std::future_status::ready; }
    void command(voice::Cmd cmd) {
        // Commands are queued under the shared mutex, where the call's thread picks them up.
        std::lock_guard lock(shared->mutex);
        shared->commands.push_back(cmd);
    }
    voice::CallShared copy() {
        // A copy taken under the lock, so the checks read one consistent state.
        std::lock_guard lock(shared->mutex);
        return shared->call;
    }
    std::string next_type() {
        auto event = server.next();
        // "(none)" stands for the server having received no further event.
        return event ? event->value("type", "") : "(none)";
    }
    // Drives the opening. After session.created the client must send session.update and then
    // response.create, and the shared state must turn Live.
    void live() {
        ASSERT_TRUE(server.accept());
        server.send({{"type", "session.created"}});
        ASSERT_EQ(next_type(), "session.update");
        ASSERT_EQ(next_type(), "response.create");
        ASSERT_TRUE(eventually([&] { return std::holds_alternative<voice::Live>(copy().state); }));
    }
    bool has_caption(const std::string& text) {
        for (const auto& c : copy().captions)
            if (c.text == text) return true;
        return false;
    }
    // Live, no response running, then HangUp: the summary is asked for at once.
    void hang_up_quietly() {
        live();
        // response.done first leaves no response active, so HangUp needs no cancel.
        server.send({{"type", "response.done"}});
        command(voice::Cmd::HangUp);
        EXPECT_EQ(next_type(), "conversation.item.create");
        EXPECT_EQ(next_type(), "response.create");
    }
    // The agent says `text` as one finished caption; once it shows, every event before it was handled.
    void marker(const std::string& text) {
        // Server events are handled in order, which is what makes this finished caption usable as
        // a sync point.
        server.send({{"type", "response.output_audio_transcript.done"}, {"transcript", text}});
        ASSERT_TRUE(eventually([&] { return has_caption(text); }));
    }
    void put_mic(std::size_t count, float value) {
        const std::vector<float> samples(count, value);
        std::lock_guard lock(audio->mic_mutex);
        // Replaces whatever the microphone buffer held with count copies of value.
        audio->mic.clear();
        audio->mic.push_capped(samples);
    }
    std::vector<float> speaker() {
        std::lock_guard lock(audio->speaker_mutex);
        // Reads the speaker queue by popping every sample and pushing them back, leaving the queue
        // as it was.
        std::vector<float> queued(audio->speaker.size());
        audio->speaker.pop(queued);
        audio->speaker.push_growing(queued);
        return queued;
    }
    // The client closed and answered nothing else.
    void expect_client_close() {
        // nullopt from next() means no further event before the connection ended.
        EXPECT_EQ(server.next(), std::nullopt);
        EXPECT_TRUE(server.client_closed);
    }
};

struct Outcome {
    // How a row checks run_socket's result: Ended expects nullopt, Is an exact message, Contains a
    // substring.
    enum Kind { Ended, Is, Contains } kind = Ended;
    std::string text;
};

struct Scenario {
    std::string name;
    std::function<void(Rig&)> before;  // configuration, before the thread starts
    std::function<void(Rig&)> script;  // the conversation
    Outcome outcome;
    // The default name matches the loopback address the fake server listens on; one row overrides
    // it.
    std::string san = "IP:127.0.0.1";
};

const std::string kNoSound = "⚠ No sound is reaching Quillmesh from your microphone.";

std::vector<Scenario> scenarios() {
    auto none = [](Rig&) {};
    return {
        {"KeyWithLineFeedNeverConnects", [](Rig& r) { r.config.key = "sk-a\nb"; },
         [](Rig& r) { EXPECT_FALSE(r.server.accept(300ms)); }, {Outcome::Is, "the OpenAI key has odd characters"}},
        {"ModelWithOddCharactersNeverConnects", [](Rig& r) { r.config.model = "mini&x=1"; },
         [](Rig& r) { EXPECT_FALSE(r.server.accept(300ms)); },
         {Outcome::Is, "The voice model name has odd characters. Check it in Settings."}},
        {"RequestCarriesTheKeyAndNothingElse", [](Rig& r) { r.config.key = "sk-a\tb"; },
         [](Rig& r) {
             ASSERT_TRUE(r.server.accept());
             // The model travels only in the query. The key, tab included, goes only as a Bearer
             // authorization, and the remaining headers are the host and the websocket upgrade
             // headers.
             EXPECT_EQ(r.server.request_line, "GET /v1/realtime?model=gpt-realtime-mini HTTP/1.1");
             EXPECT_EQ(r.server.headers["authorization"], "Bearer sk-a\tb");
             for (const auto& [name, value] : r.server.headers)
                 EXPECT_TRUE(name == "authorization" || name == "host" || name == "upgrade" ||
                             name == "connection" || name.starts_with("sec-websocket-"))
                     << name;
             r.command(voice::Cmd::End);
             EXPECT_EQ(r.server.next(), std::nullopt);  // a close, or a cut while the upgrade was still going
         },
         {}},
        {"Refused401", [](Rig& r) { r.server.refuse_with(401); }, [](Rig& r) { r.server.accept(); },
         {Outcome::Is, "OpenAI refused the key (401). Check it in Settings."}},
        {"Refused403", [](Rig& r) { r.server.refuse_with(403); }, [](Rig& r) { r.server.accept(); },
         {Outcome::Is, "OpenAI answered 403 Forbidden"}},
        {"RedirectIsNotFollowed",
         [](Rig& r) { r.server.refuse_with(302, {{"Location", "wss://127.0.0.1:1/elsewhere"}}); },
         [](Rig& r) {
             // The first connection is answered with 302. No second connection comes within 300
             // ms, so the Location is not followed.
             r.server.accept();
             EXPECT_FALSE(r.server.accept(300ms));
         },
         {Outcome::Is, "OpenAI answered 302 Found"}},
        {"ClosedPort",
         [](Rig& r) {
             std::string url = r.server.url();
             FakeRealtimeServer other(r.cert);  // its port is closed once it goes
             url = other.url();
             // Overrides the URL the Rig's constructor set; start() reads it through
             // endpoint_from_environment.
             setenv("QUILLMESH_REALTIME_URL", url.c_str(), 1);
         },
         none, {Outcome::Contains, "Could not reach OpenAI: Connection refused"}},
        {"UntrustedCertificate", [](Rig& r) { r.trust(testing_support::make_certificate()); },
         [](Rig& r) { EXPECT_FALSE(r.server.accept()); },
         {Outcome::Contains, "certificate verify failed"}},
        {"CertificateForAnotherHost", none, [](Rig& r) { EXPECT_FALSE(r.server.accept()); },
         {Outcome::Contains, "Could not reach OpenAI: "}, "DNS:elsewhere.example"},
        {"NoSessionWithin15Seconds", none,
         [](Rig& r) {
             ASSERT_TRUE(r.server.accept());
             // The server never sends session.created. Advancing one second per poll until the
             // thread ends shows the 15-second limit is measured on the Rig's clock.
             EXPECT_TRUE(eventually([&] {
                 r.clock.advance(1s);
                 return r.ended();
             }));
         },
         {Outcome::Is, "OpenAI did not answer in time."}},
        {"ErrorBeforeLive", none,
         [](Rig& r) {
             ASSERT_TRUE(r.server.accept());
             // An error before Live ends the call with that message, escape byte removed.
             r.server.send({{"type", "error"}, {"error", {{"message", "Model \x1b[31mgone"}}}});
         },
         {Outcome::Is, "Model [31mgone"}},
        {"EndWhileConnectingSendsNothing", none,
         [](Rig& r) {
             ASSERT_TRUE(r.server.accept());
             // Microphone audio is queued, yet End during connecting uploads none of it and sends
             // no other event.
             r.put_mic(2400, 0.5f);
             r.command(voice::Cmd::End);
             EXPECT_EQ(r.server.next(), std::nullopt);
             EXPECT_TRUE(r.server.appends.empty());
         },
         {}},
        {"HangUpWhileTheAgentSpeaks", none,
         [](Rig& r) {
             r.live();
             // HangUp while a response runs first cancels it and enters WrappingUp. The wrap-up
             // item and response follow only after response.cancelled. The text deltas join into
             // the summary, a completed response.done closes the connection, and the open agent
             // caption ends up marked done.
             r.server.send({{"type", "response.created"}});
             r.server.send({{"type", "response.output_audio_transcript.delta"}, {"delta", "Hel"}});
             r.command(voice::Cmd::HangUp);
             EXPECT_EQ(r.next_type(), "response.cancel");
             EXPECT_TRUE(std::holds_alternative<voice::WrappingUp>(r.copy().state));
             r.server.send({{"type", "response.cancelled"}});
             EXPECT_EQ(r.server.next(), voice::wrap_up_item_event());
             EXPECT_EQ(r.server.next(), voice::wrap_up_response_event());
             r.server.send({{"type", "response.output_text.delta"}, {"delta", "# Sum"}});
             r.server.send({{"type", "response.output_text.delta"}, {"delta", "mary"}});
             r.server.send({{"type", "response.done"}, {"response", {{"status", "completed"}}}});
             r.expect_client_close();
             auto c = r.copy();
             EXPECT_EQ(c.summary, "# Summary");
             ASSERT_EQ(c.captions.size(), 1u);
             EXPECT_TRUE(c.captions[0].done);
         },
         {}},
        {"HangUpTwiceClosesAtOnce", none,
         [](Rig& r) {
             r.live();
             r.command(voice::Cmd::HangUp);
             EXPECT_EQ(r.next_type(), "response.cancel");
             // A second HangUp while the cancel is pending closes at once, with no summary.
             r.command(voice::Cmd::HangUp);
             r.expect_client_close();
             EXPECT_EQ(r.copy().summary, std::nullopt);
         },
         {}},
        {"CancelledDoneAndBusyRetryWhileAwaitingSummary", none,
         [](Rig& r) {
             r.hang_up_quietly();
             // A busy error while awaiting the summary makes the client cancel, and the cancelled
             // done triggers a resend of the item and response. A later cancelled done is not the
             // end. The text from output_text.done becomes the summary, and the next response.done
             // closes the connection.
             r.server.send({{"type", "error"}, {"error", {{"code", "conversation_already_has_active_response"}}}});
             EXPECT_EQ(r.next_type(), "response.cancel");
             r.server.send({{"type", "response.done"}, {"response", {{"status", "cancelled"}}}});
             EXPECT_EQ(r.next_type(), "conversation.item.create");
             EXPECT_EQ(r.next_type(), "response.create");
             r.server.send({{"type", "response.done"}, {"response", {{"status", "cancelled"}}}});
             r.server.send({{"type", "response.output_text.done"}, {"text", "(no action items)"}});
             r.server.send({{"type", "response.done"}});
             r.expect_client_close();
             EXPECT_EQ(r.copy().summary, "(no action items)");
         },
         {}},
        {"BlankSummaryIsNotKeptAfter10Seconds", none,
         [](Rig& r) {
             // A whitespace-only summary text does not count. The client still waits at ten
             // seconds after the hang-up and closes only past them, with the summary left nullopt.
             r.hang_up_quietly();
             r.server.send({{"type", "response.output_text.delta"}, {"delta", " \n "}});
             r.marker("sync");
             r.clock.advance(10s);
             r.marker("still waiting");
             EXPECT_FALSE(r.server.client_closed);
             r.clock.advance(1s);
             r.expect_client_close();
             EXPECT_EQ(r.copy().summary, std::nullopt);
         },
         {}},
        {"PartialSummaryIsKeptAfter10Seconds", none,
         [](Rig& r) {
             // Non-blank partial text is kept as the summary when the wait runs out.
             r.hang_up_quietly();
             r.server.send({{"type", "response.output_text.delta"}, {"delta", "- you should"}});
             r.marker("sync");
             r.clock.advance(11s);
             r.expect_client_close();
             EXPECT_EQ(r.copy().summary, "- you should");
         },
         {}},
        {"ServerCloseEndsTheCall", none,
         [](Rig& r) {
             r.live();
             // A clean close from the server ends the call with no error.
             r.server.close();
         },
         {}},
        {"ConnectionResetDropsTheCall", none,
         [](Rig& r) {
             r.live();
             // A reset connection makes the result an error starting "The call dropped: ".
             r.server.reset();
         },
         {Outcome::Contains, "The call dropped: "}},
        {"AudioDeltas", none,
         [](Rig& r) {
             r.live();
             // Setting last_pull_ms to now makes the speaker count as pulling. The first delta's
             // odd fifth byte is ignored, and the delta that is not base64 adds nothing.
             r.audio->last_pull_ms = r.clock.now_ms();
             // 0x4000 and 0xC000 are 0.5 and -0.5; the fifth byte is half a sample.
             const std::vector<std::uint8_t> odd = {0x00, 0x40, 0x00, 0xC0, 0x7F};
             r.server.send({{"type", "response.output_audio.delta"}, {"delta", voice::base64_encode(odd)}});
             r.server.send({{"type", "response.output_audio.delta"}, {"delta", "not base64!"}});
             r.marker("one");
             EXPECT_EQ(r.speaker(), (std::vector<float>{0.f, 0.5f}));  // one sample of resampler delay
             EXPECT_TRUE(eventually([&] { return r.copy().speaking; }));
             r.server.send({{"type", "input_audio_buffer.speech_started"}});
             r.marker("two");
             // The server's speech_started empties the queued speaker audio.
             EXPECT_TRUE(r.speaker().empty());
             r.server.send({{"type", "response.output_audio.delta"}, {"delta", voice::base64_encode(odd)}});
             r.marker("three");
             r.clock.advance(500ms);  // the speaker stopped pulling
             // After 500 ms without a pull, the queued audio is cleared and speaking turns off.
             EXPECT_TRUE(eventually([&] { return r.speaker().empty() && !r.copy().speaking; }));
         },
         {}},
        {"EchoGuardHoldsTheMicrophoneWhileTheAgentTalks", [](Rig& r) { r.config.full_duplex = false; },
         [](Rig& r) {
             // With full duplex off, microphone audio taken while the agent speaks is discarded.
             // Interrupt with no active response still clears the speaker, and afterwards 960
             // samples go up as 1920 bytes of 16-bit PCM.
             r.live();
             r.audio->last_pull_ms = r.clock.now_ms();
             r.server.send({{"type", "response.output_audio.delta"}, {"delta", "AEAAQA=="}});
             r.marker("talking");
             EXPECT_TRUE(eventually([&] { return r.copy().speaking; }));
             r.put_mic(960, 0.25f);
             EXPECT_TRUE(eventually([&] {  // taken and dropped
                 std::lock_guard lock(r.audio->mic_mutex);
                 return r.audio->mic.empty();
             }));
             r.command(voice::Cmd::Interrupt);  // no response is active: nothing is cancelled
             EXPECT_TRUE(eventually([&] { return r.speaker().empty(); }));
             r.put_mic(960, 0.25f);
             ASSERT_TRUE(r.server.next_append());
             EXPECT_EQ(r.server.appends.size(), 1u);
             auto bytes = voice::base64_decode(r.server.appends.back()["audio"].get<std::string>());
             ASSERT_TRUE(bytes);
             EXPECT_EQ(bytes->size(), 960u * 2);
         },
         {}},
        {"NoSoundCaptionOnce", none,
         [](Rig& r) {
             // After 5001 ms of a live call without sound the no-sound caption appears. Ten more
             // seconds do not add a second one.
             r.live();
             r.clock.advance(5001ms);
             EXPECT_TRUE(eventually([&] { return r.has_caption(kNoSound); }));
             r.clock.advance(10s);
             r.marker("later");
             int count = 0;
             for (const auto& c : r.copy().captions) count += c.text == kNoSound;
             EXPECT_EQ(count, 1);
         },
         {}},
        {"NoSoundCaptionNeverWhileMuted", [](Rig& r) { r.shared->call.muted = true; },
         [](Rig& r) {
             r.live();
             // While muted, zero-level audio keeps being uploaded past six seconds, yet no
             // no-sound caption is added.
             r.clock.advance(6s);
             for (int i = 0; i < 2; ++i) {  // two uploads: the second pass saw the advanced clock
                 r.put_mic(960, 0.f);
                 ASSERT_TRUE(r.server.next_append());
             }
             EXPECT_FALSE(r.has_caption(kNoSound));
         },
         {}},
        {"ServerErrorsWhileLive", none,
         [](Rig& r) {
             // Errors about there being no active response, matched by a message of that wording
             // or by the code response_cancel_not_active, add nothing. Other errors become warning
             // captions, with control bytes removed or the fallback used for key-like text. That
             // leaves two warnings plus the marker caption.
             r.live();
             r.server.send({{"type", "error"}, {"error", {{"code", "x"}, {"message", "No Active Response here"}}}});
             r.server.send({{"type", "error"}, {"error", {{"code", "response_cancel_not_active"}}}});
             r.server.send({{"type", "error"}, {"error", {{"code", "boom"}, {"message", "Rate\a limited"}}}});
             r.server.send({{"type", "error"}, {"error", {{"code", "k"}, {"message", "bad key sk-abc123"}}}});
             r.marker("end");
             auto c = r.copy().captions;
             ASSERT_EQ(c.size(), 3u);
             EXPECT_EQ(c[0].text, "⚠ Rate limited");
             EXPECT_EQ(c[1].text, "⚠ Something went wrong on this call.");
         },
         {}},
        {"ZeroMinutesMeansOne", [](Rig& r) { r.config.max_minutes = 0; },
         [](Rig& r) {
             // A limit of 0 minutes acts as one minute: at exactly 60 s nothing happens, and 1 ms
             // later the time-limit caption appears and the state is WrappingUp. The still-active
             // opening response is cancelled first, and its response.done lets the wrap-up item
             // follow.
             r.live();
             r.clock.advance(60s);
             r.marker("at the limit");
             EXPECT_FALSE(r.has_caption("⏱ Time limit reached, wrapping up."));
             r.clock.advance(1ms);
             EXPECT_EQ(r.next_type(), "response.cancel");  // the opening response is still active
             EXPECT_TRUE(r.has_caption("⏱ Time limit reached, wrapping up."));
             EXPECT_TRUE(std::holds_alternative<voice::WrappingUp>(r.copy().state));
             r.server.send({{"type", "response.done"}});
             EXPECT_EQ(r.next_type(), "conversation.item.create");
         },
         {}},
    };
}

// Gives gtest the row name to print instead of the struct's bytes.
void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }

class RealtimeSession : public testing::TestWithParam<Scenario> {};

TEST_P(RealtimeSession, Runs) {
    const Scenario& s = GetParam();
    // The Rig exists before before() runs, so a row can change its config, environment or trusted
    // certificate before the thread starts.
    Rig rig(s.san);
    s.before(rig);
    rig.start();
    s.script(rig);
    // Only Ended rows may leave a call running; end() stops it so result() can return.
    if (s.outcome.kind == Outcome::Ended) rig.end();
    const std::optional<std::string> result = rig.result();
    switch (s.outcome.kind) {
        case Outcome::Ended:
            EXPECT_EQ(result, std::nullopt);
            break;
        case Outcome::Is:
            EXPECT_EQ(result, s.outcome.text);
            break;
        case Outcome::Contains:
            ASSERT_TRUE(result);
            EXPECT_NE(result->find(s.outcome.text), std::string::npos) << *result;
            break;
    }
}

// Each instantiated test is named after its row.
INSTANTIATE_TEST_SUITE_P(Scenarios, RealtimeSession, testing::ValuesIn(scenarios()),
                         [](const testing::TestParamInfo<Scenario>& info) { return info.param.name; });

// A silent microphone through SDL's disk driver: its samples go up as silence, and five seconds
// into the call the no-sound caption appears.
TEST(CallAudioOnDisk, SilentMicrophoneGivesTheNoSoundCaption) {
    Rig r("IP:127.0.0.1");
    // SDL reads the microphone from an empty file and writes the speaker to another file, so the
    // uploaded audio must be all zero bytes.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", testing_support::write_file(r.home.root() / "mic.raw", "").c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", (r.home.root() / "speaker.raw").c_str(), 1);
    auto backend = voice::sdl_backend();
    // Replaced before start(), because start() copies the audio pointer into SocketParts.
    r.audio = std::make_shared<voice::AudioLink>();
    voice::StreamResult mic = voice::open_input(*backend, r.shared, r.audio);
    voice::StreamResult speaker = voice::open_output(*backend, r.audio, r.clock);
    ASSERT_TRUE(mic.stream && speaker.stream) << mic.error << speaker.error;
    r.start();
    r.live();
    ASSERT_TRUE(r.server.next_append());
    auto bytes = voice::base64_decode(r.server.appends.back()["audio"].get<std::string>());
    ASSERT_TRUE(bytes && !bytes->empty());
    // Silence goes up as zero bytes, and the no-sound caption waits until past five seconds of
    // clock time.
    EXPECT_TRUE(std::all_of(bytes->begin(), bytes->end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_FALSE(r.has_caption(kNoSound));
    r.clock.advance(5001ms);
    EXPECT_TRUE(eventually([&] { return r.has_caption(kNoSound); }));
    r.end();
    EXPECT_EQ(r.result(), std::nullopt);
    for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILEIN", "SDL_DISKAUDIOFILE"}) unsetenv(name);
}

// The call's thread stores its outcome and lets a dropped Call go quickly.
TEST(CallThread, DroppedCallEndsAndIsJoined) {
    testing_support::TempHome home;
    auto cert = testing_support::make_certificate();
    FakeRealtimeServer server(cert);
    setenv("SSL_CERT_FILE", testing_support::write_file(home.root() / "ca.pem", cert.cert_pem).c_str(), 1);
    SteppedClock clock;
    // start_session runs the session on a thread tied to the Call. shared is kept separately so it
    // can be checked after the Call is gone.
    auto call = std::make_unique<voice::Call>(7);
    auto shared = call->shared;
    voice::CallConfig config{"sk-test", "gpt-realtime-mini", "alloy", "", 1.0f, 10, true, false};
    voice::start_session(*call, config, std::make_shared<voice::AudioLink>(24000, 24000), nullptr, clock,
                         *voice::loopback_endpoint(server.url()));
    ASSERT_TRUE(server.accept());
    server.send({{"type", "session.created"}});
    // One client event shows the session got past session.created before the Call is dropped.
    ASSERT_TRUE(server.next());
    // Destroying the Call lets the thread end; by the time reset returns, thread_done is set and
    // the state is Ended.
    call.reset();
    std::lock_guard lock(shared->mutex);
    EXPECT_TRUE(shared->thread_done);
    EXPECT_TRUE(std::holds_alternative<voice::Ended>(shared->call.state));
    unsetenv("SSL_CERT_FILE");
}

}  // namespace
