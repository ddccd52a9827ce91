// Actions on real terminals: a restart queued before a message sends the message to the new run.
#include <gtest/gtest.h>

#include "app/actions.h"
#include "support/eventually.h"
#include "support/fake_agents.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/terminal.h"

using testing_support::eventually;
using testing_support::fake_runs;

TEST(ActionsPty, ARestartBeforeASubmitSubmitsIntoTheNewTerminal) {
    testing_support::TempHome home;
    testing_support::TestApp app;
    auto q = app.start();
    testing_support::add_fake_claude_project(*q, home.root());
    q->ensure_started(0, 0);
    std::uint64_t id = q->projects[0].tabs[0].id;
    auto records = home.home() / ".fake-agents";
    ASSERT_TRUE(eventually([&] { return fake_runs(records, "claude").size() == 1; }));
    // The first run's process id, so the check after run_actions can show the restart happened
    // within that call, before the submit.
    auto first = q->projects[0].tabs[0].terminal->child_pid();

    // The message ends in a space and a line break; the later check wants "hello there" directly
    // followed by the line break in the new run's input.
    std::vector<app::Action> actions{app::Action::Restart{id}, app::Action::Submit{"hello there \n", id}};
    q->run_actions(actions);
    ASSERT_NE(q->projects[0].tabs[0].terminal->child_pid(), first);
    ASSERT_TRUE(eventually([&] {
        auto runs = fake_runs(records, "claude");
        return runs.size() == 2 && runs[1].input.find("hello there\n") != std::string::npos;
    })) << q->projects[0].tabs[0].terminal->screen_text();
    // The first run never saw the message: it went only to the restarted agent.
    EXPECT_EQ(fake_runs(records, "claude")[0].input.find("hello"), std::string::npos);
    // The submit also stamps the tab's first input time and asks for focus on the tab.
    EXPECT_NE(q->projects[0].tabs[0].first_input_ms, 0u);
    EXPECT_EQ(q->focus_request, id);
}
