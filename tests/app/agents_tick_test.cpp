// The housekeeping starts the agent tools' version check, on the main struct's clock.
#include <gtest/gtest.h>

#include <chrono>

#include "agents/fake_tools.h"
#include "support/eventually.h"
#include "support/temp_home.h"
#include "support/test_app.h"

using namespace std::chrono_literals;

namespace {

struct AgentsTick : ::testing::Test {
    testing_support::TempHome home;
    agents_test::ShellVar bash{"/bin/bash"};
    agents_test::FakeTool claude{home.root() / "bin/claude", home.root() / "claude", "Claude Code", "2.0.14"};
    agents_test::Registry registry{home.root() / "registry"};
    testing_support::TestApp app;

    // Points the agent check at the fake registry, claude at the fake tool and codex at a missing
    // program.
    std::unique_ptr<app::Quillmesh> start(std::optional<std::string> screenshot = std::nullopt) {
        app::Services s = app.services();
        s.agent_tools = agents::Config{};
        s.agent_tools->registry = registry.url();
        auto q = app.start_with(s, std::move(screenshot));
        q->settings.claude_cmd = claude.program.string();
        q->settings.codex_cmd = "/nonexistent/codex";
        return q;
    }
    // Waits until the check started in the background has finished.
    void settle(const app::Quillmesh& q) {
        ASSERT_TRUE(testing_support::eventually([&] { return !q.agents.busy(); }));
    }
};

TEST_F(AgentsTick, ChecksOnTheFirstTickAndSixHoursLater) {
    registry.publish(0, R"({"version":"2.1.0"})");
    auto q = start();
    q->tick();
    settle(*q);
    // The first tick alone runs the check, reading the installed 2.0.14 against the newer 2.1.0.
    EXPECT_EQ(q->agents.get(0).installed, "2.0.14");
    EXPECT_TRUE(q->agents.any_update());
    // Further ticks with the clock unmoved start no check; only after six hours on the test clock
    // does claude's version run again, making two runs.
    for (int i = 0; i < 3; ++i) q->tick();
    app.clock.advance(6h);
    q->tick();
    settle(*q);
    EXPECT_EQ(claude.version_runs(), 2);
}

TEST_F(AgentsTick, NoCheckInScreenshotMode) {
    auto q = start((home.root() / "shot.png").string());
    q->tick();
    // With a screenshot path, the tick starts no check and none has finished.
    EXPECT_FALSE(q->agents.busy());
    EXPECT_FALSE(q->agents.check_done());
}

}  // namespace
