// The Settings button's notice of a newer agent tool, fed by a real version check.
#include <gtest/gtest.h>

#include "agents/fake_tools.h"
#include "support/app_frames.h"
#include "support/eventually.h"

namespace {

struct AgentsNotice : ::testing::Test, testing_support::AppFrames {
    agents_test::ShellVar bash{"/bin/bash"};

    // Clicks the Settings button, then closes the settings and draws a frame so the next click
    // starts with them closed.
    void click_settings() {
        click(30, 900 - 16);
        ASSERT_TRUE(q->settings_open);
        q->settings_open = false;
        frames(1);
    }
};

TEST_F(AgentsNotice, SettingsOpensTheAgentsPageOnlyWhileAnUpdateIsReported) {
    project_with({app::TabKind::Shell});
    q->settings_page = app::SettingsPage::Sync;
    frames(2);
    click_settings();
    // With no update reported, the page last shown, Sync, is kept.
    EXPECT_EQ(q->settings_page, app::SettingsPage::Sync);

    // A fake claude reporting 2.0.14 against a registry offering 2.1.0, so the check finds an
    // update.
    agents_test::FakeTool claude(home.root() / "bin/claude", home.root() / "claude", "Claude Code", "2.0.14");
    agents_test::Registry registry{home.root() / "registry"};
    registry.publish(0, R"({"version":"2.1.0"})");
    agents::Config config;
    config.registry = registry.url();
    q->agents = agents::Agents(config);
    // Codex points at a missing program; the wait below lets the check finish before the next
    // frame.
    q->agents.tick(nullptr, agents::Agents::Clock::now(), claude.program.string(), "/nonexistent/codex", false);
    ASSERT_TRUE(testing_support::eventually([&] { return !q->agents.busy(); }));
    ASSERT_TRUE(q->agents.any_update());

    frames(1);
    click_settings();
    EXPECT_EQ(q->settings_page, app::SettingsPage::Agents);
}

}  // namespace
