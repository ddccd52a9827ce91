// An agent starts on the grid of the pane that will show it, not a default one: after a restart
// a resumed conversation is drawn for the width that shows it, whether its tab is on screen or not.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/app_frames.h"
#include "support/eventually.h"
#include "support/fake_agents.h"

namespace {

using testing_support::eventually;

TEST(StartSize, AnAgentStartsOnItsPanesGrid) {
    struct Case {
        const char* what;
        int tabs;
        bool grid;
    };
    const Case cases[] = {
        {"one pane, the second tab hidden", 2, false},
        {"a grid of three, the last spanning its row", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::AppFrames f{false, 2400, 1000};
        f.q->settings.claude_cmd = testing_support::fake_agent("claude").string();
        app::Project& p = f.project_with(std::vector<app::TabKind>(std::size_t(c.tabs), app::TabKind::Claude));
        std::filesystem::create_directories(p.path);
        p.grid = c.grid;
        f.frames(1);  // lays the window out
        // Started before any pane is drawn, as the first frame after a restart starts them.
        for (std::size_t k = 0; k < p.tabs.size(); ++k) {
            f.q->projects.back().tabs[k].terminal.reset();
            f.q->ensure_started(f.q->projects.size() - 1, k);
        }
        const auto records = f.home.home() / ".fake-agents";
        ASSERT_TRUE(
            eventually([&] { return testing_support::fake_runs(records, "claude").size() == std::size_t(c.tabs); }));
        std::map<std::string, std::string> started;  // by session id: the size the agent saw first
        for (const auto& run : testing_support::fake_runs(records, "claude"))
            for (std::size_t i = 0; i + 1 < run.argv.size(); ++i)
                if (run.argv[i] == "--session-id") started[run.argv[i + 1]] = run.size;

        // Each pane, once shown, keeps the grid its agent started on.
        for (std::size_t k = 0; k < p.tabs.size(); ++k) {
            app::Project& shown = f.q->projects.back();
            shown.active_tab = k;
            f.frames(2);
            const app::Tab& tab = shown.tabs[k];
            ASSERT_TRUE(tab.terminal && tab.session_id);
            EXPECT_GT(tab.terminal->cols, 100) << "tab " << k;
            EXPECT_EQ(started[*tab.session_id],
                      std::to_string(tab.terminal->rows) + " " + std::to_string(tab.terminal->cols))
                << "tab " << k;
        }
    }
}

}  // namespace
