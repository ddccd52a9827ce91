// A whole call from the pane's phone button to the agent's input: the real call thread against
// a TLS realtime service on loopback, fake audio devices, a real terminal for the agent, the key
// from the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/actions.h"
#include "clock/clock.h"
#include "support/eventually.h"
#include "support/fake_agents.h"
#include "support/fake_realtime_server.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/terminal.h"
#include "voice/call_end.h"
#include "voice/endpoint.h"
#include "voice/fake_audio.h"
#include "voice/start.h"

namespace {

namespace fs = std::filesystem;
using testing_support::eventually;

struct Env {
    Env(const char* name, const std::string& value) : name(name) { setenv(name, value.c_str(), 1); }
    ~Env() { unsetenv(name); }
    const char* name;
};

TEST(CallNet, FromThePhoneButtonToTheStagedSummary) {
    testing_support::TempHome home;
    const auto cert = testing_support::make_certificate();
    testing_support::FakeRealtimeServer server(cert);
    Env url("QUILLMESH_REALTIME_URL", server.url());
    Env ca("SSL_CERT_FILE", testing_support::write_file(home.root() / "ca.pem", cert.cert_pem).string());
    Env key("OPENAI_API_KEY", "sk-from-the-environment-0000");

    testing_support::FakeAudio audio;  // default devices that never sound; outlives the call
    testing_support::TestApp app;
    auto q = app.start();
    q->action_services.secrets = std::make_shared<platform::MemorySecretStore>();  // nothing stored
    q->action_services.start_call = [&](std::uint64_t tab, const voice::CallConfig& config,
                                        std::shared_ptr<gui::Repaint> repaint) {
        return voice::start_call(
            tab, config, audio, app::system_clock(),
            [&](voice::Call& call, const voice::CallConfig& c, std::shared_ptr<voice::AudioLink> l) {
                voice::start_session(call, c, std::move(l), repaint, app::system_clock(),
                                     voice::endpoint_from_environment());
            });
    };
    testing_support::add_fake_claude_project(*q, home.root());
    q->settings.claude_cmd = testing_support::fake_agent("raw-agent").string();
    q->ensure_started(0, 0);
    const fs::path typed = home.home() / "raw-agent.input";
    ASSERT_TRUE(eventually([&] { return fs::exists(typed); }));
    const std::uint64_t id = q->projects[0].tabs[0].id;

    auto run = [&](std::vector<app::Action> list) { q->run_actions(list); };
    run({app::Action::StartCall{id}});
    ASSERT_TRUE(eventually([&] {
        run({});
        return q->call != nullptr;
    }));
    ASSERT_TRUE(server.accept());
    EXPECT_EQ(server.headers["authorization"], "Bearer sk-from-the-environment-0000");
    server.send({{"type", "session.created"}});
    ASSERT_EQ(server.next()->value("type", ""), "session.update");
    ASSERT_EQ(server.next()->value("type", ""), "response.create");
    ASSERT_TRUE(eventually([&] { return std::holds_alternative<voice::Live>(q->call->state()); }));

    server.send({{"type", "response.output_audio_transcript.done"}, {"transcript", "What shall we fix?"}});
    server.send({{"type", "conversation.item.input_audio_transcription.completed"}, {"transcript", "The login test"}});
    server.send({{"type", "response.done"}});
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(q->call->shared->mutex);
        return q->call->shared->call.captions.size() >= 2;
    }));

    // The strip's "Hang up": the summary is asked for, then the call closes.
    run({app::Action::HangUp{true}});
    ASSERT_EQ(server.next()->value("type", ""), "conversation.item.create");
    ASSERT_EQ(server.next()->value("type", ""), "response.create");
    server.send({{"type", "response.output_text.delta"}, {"delta", "- Fix the login test"}});
    server.send({{"type", "response.done"}, {"response", {{"status", "completed"}}}});
    EXPECT_EQ(server.next(), std::nullopt);
    EXPECT_TRUE(server.client_closed);

    ASSERT_TRUE(eventually([&] { return std::holds_alternative<voice::Ended>(q->call->state()); }));
    q->tick();
    EXPECT_FALSE(q->call);
    ASSERT_TRUE(q->notice);
    EXPECT_EQ(q->notice->text, voice::kSummaryStaged);
    const std::string want = "\x1b[200~- Fix the login test\x1b[201~";
    ASSERT_TRUE(eventually([&] { return testing_support::read_file(typed).size() >= want.size(); }));
    EXPECT_EQ(testing_support::read_file(typed), want);

    q->wait_for_saves();  // the transcript is written on the state writer's thread
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(home.data() / "calls")) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string transcript = testing_support::read_file(files[0]);
    EXPECT_TRUE(transcript.starts_with("# Call with "));
    EXPECT_NE(transcript.find("**Agent:** What shall we fix?\n\n**You:** The login test\n\n"), std::string::npos);
    EXPECT_TRUE(transcript.ends_with("\n---\n\n## Summary\n\n- Fix the login test\n")) << transcript;
}

}  // namespace
