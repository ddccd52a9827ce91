// The Agents page over whole frames, with fake agent tools and a registry on disk: the rows of
// each tool as checks and updates run, the buttons that start them, and the settings it edits.
#include <gtest/gtest.h>

#include "agents/fake_tools.h"
#include "app/settings_agents.h"
#include "app/settings_frames.h"
#include "support/eventually.h"

using app::SettingsPage;

namespace {

struct AgentsPage : settings_test::SettingsWindow {
    AgentsPage()
        : SettingsWindow([this](app::Services& s) {
              s.agent_tools = agents::Config{};
              s.agent_tools->registry = "file://" + (home.root() / "registry").string();
          }) {
        q->settings.claude_cmd = claude.program.string();
        q->settings.codex_cmd = codex.program.string();
    }
    agents_test::ShellVar bash{"/bin/bash"};
    agents_test::Registry registry{home.root() / "registry"};
    agents_test::FakeTool claude{home.root() / "bin/claude", home.root() / "claude", "Claude Code", "2.0.14",
                                 "echo 2.1.0 > \"$state/version\""};
    agents_test::FakeTool codex{home.root() / "bin/codex", home.root() / "codex", "Codex", "0.40.0",
                                "echo 0.41.0 > \"$state/version\""};

    // Frames until nothing runs, then one more to draw what the threads left.
    void settle() {
        ASSERT_TRUE(testing_support::eventually([&] {
            frames(1);
            return !q->agents.busy();
        }));
        frames(2);
    }
    bool has(std::string_view row, std::string_view kind) { return find(row, kind) != nullptr; }
};

}  // namespace

TEST_F(AgentsPage, ChecksWhenShownThenOffersWhatTheVersionsCallFor) {
    registry.publish(0, R"({"version":"2.1.0"})");
    registry.publish(1, R"({"version":"0.40.0"})");
    std::filesystem::remove(codex.state / "version");  // --version fails: not installed
    claude.hold();
    open(SettingsPage::Agents);
    // The check runs: no version known yet, no buttons, and checking again is not offered.
    EXPECT_TRUE(q->agents.busy());
    EXPECT_FALSE(has("Claude Code", "button"));
    EXPECT_FALSE(has("Codex", "button"));
    EXPECT_TRUE(has("Check for newer versions", "disabled"));
    EXPECT_EQ(app::tool_row(q->agents.get(0), q->agents.check_done()).description, "Checking…");

    claude.release();
    settle();
    EXPECT_EQ(claude.version_runs(), 1);  // shown every frame, checked once
    // Claude Code is behind: its own Update; Codex is missing: How to install; one newer, no
    // "Update all".
    EXPECT_EQ(app::tool_row(q->agents.get(0), true).control, app::ToolRow::Control::Update);
    EXPECT_EQ(app::tool_row(q->agents.get(1), true).control, app::ToolRow::Control::HowToInstall);
    EXPECT_TRUE(has("Claude Code", "button"));
    EXPECT_TRUE(has("Codex", "button"));
    EXPECT_FALSE(has("Update all", "button"));
    EXPECT_TRUE(has("Check for newer versions", "button"));

    click_control("Check for newer versions", "button");
    settle();
    EXPECT_EQ(claude.version_runs(), 2);

    click_control("Claude Code", "button");  // Update
    EXPECT_TRUE(testing_support::eventually([&] { return claude.update_runs() == 1; }));
    settle();
    const agents::Info after = q->agents.get(0);
    EXPECT_EQ(after.state.kind, agents::UpdateState::Kind::Done);
    EXPECT_EQ(after.installed, "2.1.0");
    EXPECT_FALSE(has("Claude Code", "button"));
}

TEST_F(AgentsPage, UpdateAllUpdatesBothAndSpinsMeanwhile) {
    registry.publish(0, R"({"version":"2.1.0"})");
    registry.publish(1, R"({"version":"0.41.0"})");
    open(SettingsPage::Agents);
    settle();
    ASSERT_TRUE(has("Update all", "button"));
    claude.hold();
    codex.hold();
    click_control("Update all", "button");
    EXPECT_EQ(q->agents.get(0).state.kind, agents::UpdateState::Kind::Updating);
    EXPECT_EQ(q->agents.get(1).state.kind, agents::UpdateState::Kind::Updating);
    EXPECT_TRUE(has("Claude Code", "spinner"));
    EXPECT_TRUE(has("Codex", "spinner"));
    EXPECT_TRUE(has("Check for newer versions", "disabled"));
    // A disabled button does nothing.
    click_control("Check for newer versions", "disabled");
    claude.release();
    codex.release();
    settle();
    EXPECT_EQ(claude.update_runs(), 1);
    EXPECT_EQ(codex.update_runs(), 1);
    EXPECT_EQ(claude.version_runs(), 2);  // the check, then after the update: no forced check
    EXPECT_EQ(q->agents.get(1).installed, "0.41.0");
    EXPECT_FALSE(has("Update all", "button"));
}

TEST_F(AgentsPage, ItsSettingsChangeAndSave) {
    open(SettingsPage::Agents);
    pick("Model", "Sonnet");
    EXPECT_EQ(q->settings.default_model, "sonnet");
    pick("OpenAI effort", "Extra high");
    EXPECT_EQ(q->settings.codex_effort, "xhigh");
    pick("Open files in", "Zed");
    click_control("Ask before quitting", "switch");
    click_control("Ask me before each new worker", "switch");
    const app::SaveFile s = saved();
    EXPECT_EQ(s.settings.default_model, "sonnet");
    EXPECT_EQ(s.settings.codex_effort, "xhigh");
    EXPECT_EQ(s.settings.open_with, "zed");
    EXPECT_FALSE(s.settings.confirm_quit);
    EXPECT_FALSE(s.settings.workers_ask);
}

TEST_F(AgentsPage, TypingInTheCommandFieldSavesEachEdit) {
    q->settings.claude_args.clear();
    open(SettingsPage::Agents);
    click_control("Extra options", "field");
    imgui.push(gui::Event::text_event("--verbose"));
    frames(2);
    EXPECT_EQ(q->settings.claude_args, "--verbose");
    EXPECT_EQ(saved().settings.claude_args, "--verbose");
}
