// A Claude tab's command line names its MCP configuration while the workers server runs.
#include <gtest/gtest.h>

#include "support/temp_home.h"
#include "support/test_app.h"
#include "workers/server.h"

namespace {

// A real workers server is started, so the app has workers and can hand keys out to tabs.
struct LaunchMcp : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;
    std::unique_ptr<app::Quillmesh> q;

    LaunchMcp() {
        app::Services s = app.services();
        s.start_workers = [] { return workers::Server::start(); };
        q = app.start_with(std::move(s));
    }
    // The command is built for a Claude tab with id 7 and a first prompt, in a project that is
    // never added to the app.
    std::string line() {
        app::Project p = app::Project::for_folder("/srv/web");
        app::Tab t;
        t.id = 7;
        t.kind = app::TabKind::Claude;
        t.first_prompt = "go";
        q->settings.remote_control = false;
        return q->launch_command(p, t);
    }
};

}  // namespace

TEST_F(LaunchMcp, ClaudeGetsItsOwnConfigurationWhenWorkersAreOn) {
    ASSERT_TRUE(q->workers);
    auto file = home.data() / "mcp" / "tab-7.json";
    // The prompt comes first: claude reads every word after --mcp-config up to the next option as
    // one more configuration file.
    EXPECT_EQ(line(), "claude 'go' --mcp-config '" + file.string() + "'");
    EXPECT_TRUE(std::filesystem::exists(file));
    // Building the command issues one key for tab 7 and writes its configuration file.
    EXPECT_EQ(q->workers->keys_of(7).size(), 1u);

    // Closing the tab withdraws its key and deletes its file.
    q->close_tab(7);
    EXPECT_TRUE(q->workers->keys_of(7).empty());
    EXPECT_FALSE(std::filesystem::exists(file));  // no dead key stays on disk
}

TEST_F(LaunchMcp, ClosingAProjectWithdrawsTheKeysAndFilesOfItsTabs) {
    app::Project p = app::Project::for_folder("/srv/web");
    app::Tab t;
    t.id = 7;
    t.kind = app::TabKind::Claude;
    p.tabs.push_back(std::move(t));
    q->projects.push_back(std::move(p));
    q->launch_command(q->projects.back(), q->projects.back().tabs[0]);
    auto file = home.data() / "mcp" / "tab-7.json";
    ASSERT_TRUE(std::filesystem::exists(file));

    // Closing the project does the same for each of its tabs.
    q->close_project(q->projects.size() - 1);
    EXPECT_TRUE(q->workers->keys_of(7).empty());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(LaunchMcp, NoConfigurationWhenWorkersAreOffOrTheFolderFails) {
    q->settings.workers_enabled = false;
    EXPECT_EQ(line(), "claude 'go'");
    q->settings.workers_enabled = true;
    // A plain file where the mcp folder should be makes writing the configuration fail. The
    // command then has no --mcp-config, and no key is kept for the tab.
    testing_support::write_file(home.data() / "mcp", "in the way");
    EXPECT_EQ(line(), "claude 'go'");
    EXPECT_TRUE(q->workers->keys_of(7).empty());
}
