// The frame's action list carried out in order, with the keyring, the call and the speech
// synthesizer replaced by fakes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/actions.h"
#include "support/eventually.h"
#include "support/temp_home.h"
#include "support/test_app.h"

using app::Action;
using app::TabKind;
using testing_support::eventually;

namespace {

// Each test gets its own home, a started app, an in-memory keyring, and a list that records every
// call start instead of opening a real call.
struct Actions : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;
    std::unique_ptr<app::Quillmesh> q = app.start();
    std::shared_ptr<platform::MemorySecretStore> keyring = std::make_shared<platform::MemorySecretStore>();
    std::vector<std::pair<std::uint64_t, voice::CallConfig>> calls;

    void SetUp() override {
        // A key in the surrounding environment would otherwise decide the key tests; TearDown
        // clears it again after tests that set it.
        unsetenv("OPENAI_API_KEY");
        q->action_services.secrets = keyring;
        // The fake records which tab and settings a call was started with and hands back a call
        // already marked Live, so nothing connects.
        q->action_services.start_call = [this](std::uint64_t tab, const voice::CallConfig& config,
                                              std::shared_ptr<gui::Repaint>) {
            calls.emplace_back(tab, config);
            auto call = std::make_unique<voice::Call>(tab);
            call->shared->call.state = voice::Live{};
            return call;
        };
        q->add_project("/p/one");    // tab 1
        q->new_tab(TabKind::Shell);  // tab 2
        q->add_project("/p/two");    // tab 3
    }
    void TearDown() override { unsetenv("OPENAI_API_KEY"); }

    void run(std::vector<Action> list) { q->run_actions(list); }
    // The key is read on a thread; later frames finish the start.
    bool call_start_settles() {
        // Empty action lists are run so each frame can pick up the key read; it settles once a
        // call was started or the settings opened for a missing key.
        return eventually([&] {
            run({});
            return !calls.empty() || q->settings_open;
        });
    }
};

}  // namespace

TEST_F(Actions, CarriedOutInTheOrderQueued) {
    // Toggles on 1, off 1, on 2, then on 3: the last one replaces 2, leaving 3 maximized, which
    // holds only if the list runs in order.
    run({Action::ToggleBig{1}, Action::ToggleBig{1}, Action::ToggleBig{2}, Action::ToggleBig{3}});
    EXPECT_EQ(q->maximized, 3u);

    // Closing a tab and then naming it does nothing; a later toast still shows.
    run({Action::CloseTab{2}, Action::Rename{2}, Action::Restart{2}, Action::Toast{"done"}});
    EXPECT_FALSE(q->find_tab(2));
    ASSERT_TRUE(q->notice);
    EXPECT_EQ(q->notice->text, "done");

    // A new tab takes the keys, and a rename asked for after it stays open.
    run({Action::NewTab{1, TabKind::Codex}, Action::Rename{1}});
    // The rename asked for after the new tab holds tab 1's current name, so the new tab taking the
    // keys did not cancel it.
    EXPECT_EQ(q->find_tab(1)->rename, "Claude 1");
    EXPECT_EQ(q->active, 0u);
    EXPECT_EQ(q->projects[0].tabs.back().kind, TabKind::Codex);
}

TEST_F(Actions, FocusMovesWithinTheTabsOwnProject) {
    std::uint64_t codex = q->next_id;
    // With the second project active, the Codex tab joins project index 1 beside tab 3.
    q->active = 1;
    q->new_tab(TabKind::Codex);
    q->active = 0;
    run({Action::FocusCompose{3}});
    // Focusing tab 3 leaves the active project at 0 and only selects tab 3 within project 1.
    EXPECT_EQ(q->active, 0u);
    EXPECT_EQ(q->projects[1].active_tab, 0u);
    EXPECT_EQ(q->focus_request, 3u);
    EXPECT_TRUE(q->compose_focus);
    run({Action::FocusTerminal{codex}});
    EXPECT_EQ(q->projects[1].active_tab, 1u);
    EXPECT_FALSE(q->compose_focus);
    run({Action::FocusTerminal{999}});  // moves the focus even to a tab that is gone
    EXPECT_EQ(q->focus_request, 999u);
}

TEST_F(Actions, AKeyringKeyIsTrimmedAndStartsTheCall) {
    // Stored with spaces around it and a line break, none of which the call may receive.
    keyring->put("Quillmesh", "openai-api-key", "  sk-stored\n");
    q->settings.voice_speed = 3.0f;
    run({Action::StartCall{1}});
    ASSERT_TRUE(call_start_settles());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, 1u);
    EXPECT_EQ(calls[0].second.key, "sk-stored");
    // A voice speed of 3.0 in the settings reaches the call as 1.5.
    EXPECT_EQ(calls[0].second.speed, 1.5f);
    EXPECT_EQ(calls[0].second.model, "gpt-realtime-mini");
    ASSERT_TRUE(q->call);

    // A call that is going keeps going.
    run({Action::StartCall{3}});
    EXPECT_EQ(q->notice->text, "A call is already going. Hang up first.");
    run({});
    EXPECT_EQ(calls.size(), 1u);
}

// The environment's key is used as it is; one that could break the request header is refused.
TEST_F(Actions, TheEnvironmentKeyIsUntrimmedAndMustHaveNoControlCharacters) {
    const std::string refused =
        "Your OpenAI key has a line break or another control character in it. "
        "Paste it again on the Voice call page of the settings.";
    struct Case {
        std::string env;
        std::optional<std::string> key;  // started with, else refused
    } cases[] = {
        {" sk-env ", " sk-env "},
        {"sk-env", "sk-env"},
        {"sk-env\n", std::nullopt},
        {"sk-a\nb", std::nullopt},
        {"sk-a\tb", std::nullopt},
        {"sk-a\x7f", std::nullopt},
    };
    keyring->put("Quillmesh", "openai-api-key", "   ");  // blank: falls through to the environment
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env);
        // Clears the last case's call and notice so the wait below sees only this case's outcome.
        calls.clear();
        q->call.reset();
        q->notice.reset();
        setenv("OPENAI_API_KEY", c.env.c_str(), 1);
        run({Action::StartCall{3}});
        ASSERT_TRUE(eventually([&] {
            run({});
            return !calls.empty() || q->notice;
        }));
        if (c.key) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].second.key, *c.key);
        } else {
            EXPECT_TRUE(calls.empty());
            EXPECT_EQ(q->notice->text, refused);
            // A refused key only shows the notice; the settings are not opened, unlike when no key
            // is found.
            EXPECT_FALSE(q->settings_open);
        }
    }
}

TEST_F(Actions, NoKeyOpensTheVoicePageWithItsNote) {
    // A key of only spaces counts as none, and the keyring is empty here.
    setenv("OPENAI_API_KEY", "  ", 1);
    run({Action::StartCall{1}});
    ASSERT_TRUE(call_start_settles());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(q->settings_page, app::SettingsPage::VoiceCall);
    EXPECT_EQ(q->voice_key_message,
              "Voice calls use your own OpenAI key. Paste it here once, then press the phone again.");
}

TEST_F(Actions, NoCallInScreenshotMode) {
    auto shot = app.start("/tmp/never.png");
    shot->action_services.secrets = keyring;
    keyring->put("Quillmesh", "openai-api-key", "sk");
    std::vector<Action> list{Action::StartCall{1}};
    shot->run_actions(list);
    // A second frame would let a start begun by the first one finish, yet none is made.
    shot->run_actions(list);
    EXPECT_FALSE(shot->call);
    // Not even the key is read in this mode.
    EXPECT_EQ(keyring->reads(), 0);
}

TEST_F(Actions, ReadAloudSpeaksTheReducedTextInTheRightVoice) {
    auto args = home.root() / "args", text = home.root() / "text";
    // The fake writes its arguments and its input to temporary files and then renames them, so the
    // files appear only once complete.
    auto fake = testing_support::write_file(
        home.root() / "fake-speak", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args.string() + ".tmp'\ncat > '" +
                                        text.string() + ".tmp'\nmv '" + text.string() + ".tmp' '" + text.string() +
                                        "'\nmv '" + args.string() + ".tmp' '" + args.string() + "'\n");
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    q->action_services.speech_program = fake.string();

    // Mostly Hebrew: the heading mark and the code block are dropped, and the voice is chosen with
    // -v he.
    run({Action::ReadAloud{"# שלום\n```\nרק קוד\n```\nעולם", 1}});
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(args) && std::filesystem::exists(text); }));
    EXPECT_EQ(testing_support::read_file(args), "-v\nhe\n--stdin\n");
    EXPECT_EQ(testing_support::read_file(text), " שלום\nעולם\n");

    // Removed so the next wait sees the second run's arguments rather than the first's.
    std::filesystem::remove(args);
    run({Action::ReadAloud{"Mostly English, שלום", 1}});
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(args); }));
    EXPECT_EQ(testing_support::read_file(args), "--stdin\n");
}

TEST_F(Actions, NothingToReadSaysSo) {
    // Blank text and no text at all give the same notice.
    for (auto text : {std::optional<std::string>(" \n "), std::optional<std::string>()}) {
        q->notice.reset();
        run({Action::ReadAloud{text, 1}});  // tab 1 has no session yet
        ASSERT_TRUE(q->notice);
        EXPECT_EQ(q->notice->text, "Nothing to read yet: select some text, or wait for Claude's reply.");
    }
}
