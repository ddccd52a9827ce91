// The end of a call on a real terminal: the summary is typed into the agent as one bracketed
// paste without Enter, the transcript is written, and the handle goes in the same tick.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/eventually.h"
#include "support/fake_agents.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/terminal.h"
#include "voice/call_end.h"

namespace {

namespace fs = std::filesystem;
using testing_support::eventually;

TEST(CallEndPty, TheSummaryWaitsUnsentInTheAgentsInput) {
    testing_support::TempHome home;
    testing_support::TestApp app;
    auto q = app.start();
    testing_support::add_fake_claude_project(*q, home.root());
    q->settings.claude_cmd = testing_support::fake_agent("raw-agent").string();
    q->ensure_started(0, 0);
    const fs::path typed = home.home() / "raw-agent.input";
    ASSERT_TRUE(eventually([&] { return fs::exists(typed); })) << q->projects[0].tabs[0].terminal->screen_text();

    const std::uint64_t id = q->projects[0].tabs[0].id;
    q->call = std::make_unique<voice::Call>(id);
    {
        voice::CallShared& c = q->call->shared->call;
        c.captions = {{"What next?", false, true}, {"Fix the flaky test", true, true}};
        c.summary = "\n- Fix the flaky test\r\n- Then run it twice\n";
        c.state = voice::Ended{};
    }
    app.clock.ms = 1'700'000'000'000;
    q->tick();
    EXPECT_FALSE(q->call);
    ASSERT_TRUE(q->notice);
    EXPECT_EQ(q->notice->text, voice::kSummaryStaged);

    const std::string want = "\x1b[200~- Fix the flaky test\n- Then run it twice\x1b[201~";
    ASSERT_TRUE(eventually([&] { return testing_support::read_file(typed).size() >= want.size(); }));
    EXPECT_EQ(testing_support::read_file(typed), want);  // no carriage return: nothing is sent

    q->wait_for_saves();  // the writer's thread puts it on disk
    const std::string transcript = testing_support::read_file(home.data() / "calls" / "call-1700000000000.md");
    EXPECT_EQ(transcript, "# Call with " + q->projects[0].tabs[0].display_title() +
                              " (site)\n\n"
                              "**Agent:** What next?\n\n**You:** Fix the flaky test\n\n\n---\n\n## Summary\n\n"
                              "\n- Fix the flaky test\r\n- Then run it twice\n\n");
}

}  // namespace
