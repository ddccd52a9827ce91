// Binding new session files to the tabs that made them, fork links and branches.
#include <gtest/gtest.h>

#include <chrono>

#include "context/context.h"
#include "support/fake_agents.h"
#include "support/file_times.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/clock.h"

using app::TabKind;
using namespace std::chrono_literals;

namespace {

// Each test gets a scratch home, an app started on a manual clock (app.clock) and an empty project
// folder "site", which SetUp creates.
struct Binding : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;
    std::unique_ptr<app::Quillmesh> q = app.start();
    std::filesystem::path folder = home.root() / "site";

    void SetUp() override { std::filesystem::create_directories(folder); }
    // The project for the folder is made on the first call. A typed tab gets first_input_ms a
    // second back, and zero means never typed into. The reference returned points into the
    // project's tab vector.
    app::Tab& add(TabKind kind, std::uint64_t id, bool typed) {
        if (q->projects.empty()) {
            q->projects.push_back(app::Project::for_folder(folder.string()));
        }
        app::Tab t;
        t.id = id;
        t.kind = kind;
        t.title = "t" + std::to_string(id);
        t.first_input_ms = typed ? term::now_ms() - 1000 : 0;
        t.started_ms = term::now_ms() - 1000;
        q->projects[0].tabs.push_back(std::move(t));
        return q->projects[0].tabs.back();
    }
    // The clock is moved 1501 ms first because a pass that comes too soon after the last one does
    // nothing (see the bare binding_pass below).
    void pass() {
        app.clock.advance(1501ms);
        q->binding_pass();
    }
    // Runs the fake codex agent in the folder so that a new session file appears to be bound.
    std::string new_codex_session() {
        auto r = testing_support::run_fake("codex", folder, {}, "hello\n");
        EXPECT_EQ(r.exit_code, 0) << r.output;
        return r.output;
    }
};

}  // namespace

// Tabs 1 and 2 were both typed into, so the new session is ambiguous and neither gets it. Once tab
// 2 has a session by other means, tab 1 is the only candidate left.
TEST_F(Binding, CodexIsBoundOnlyWhenOneTabCouldHaveMadeTheSession) {
    add(TabKind::Codex, 1, true);
    add(TabKind::Codex, 2, true);
    add(TabKind::Codex, 3, false);  // never typed into: never a candidate
    new_codex_session();
    pass();
    for (const auto& t : q->projects[0].tabs) EXPECT_FALSE(t.session_id) << t.id;

    q->projects[0].tabs[1].session_id = "known-by-other-means";
    pass();
    ASSERT_TRUE(q->projects[0].tabs[0].session_id);
    EXPECT_FALSE(q->projects[0].tabs[2].session_id);

    // Saved in the same pass.
    q->wait_for_saves();
    // The binding must already be in state.json once the pending saves finish.
    auto saved = app::read_state(testing_support::read_file(home.data() / "state.json")).value();
    EXPECT_EQ(saved.projects[0].tabs[0].session_id, q->projects[0].tabs[0].session_id);
}

TEST_F(Binding, ClaudeSessionPickedByTheAgentItselfAndForkLinkCleared) {
    add(TabKind::Claude, 1, true);
    add(TabKind::Claude, 2, false);
    app::Tab& claude = q->projects[0].tabs[0];
    app::Tab& fork = q->projects[0].tabs[1];
    // The fork has its own session id, but until its transcript exists in the sessions folder its
    // fork_of link is kept.
    fork.session_id = "bbbbbbbb-2222-4333-8444-555555555555";
    fork.fork_of = "aaaaaaaa-2222-4333-8444-555555555555";
    auto dir = *context::sessions_dir(folder.string());
    pass();
    EXPECT_FALSE(claude.session_id);
    EXPECT_TRUE(fork.fork_of);  // its own transcript is not there yet

    testing_support::write_file(dir / "cccccccc-2222-4333-8444-555555555555.jsonl", "{}\n");
    testing_support::write_file(dir / (*fork.session_id + ".jsonl"), "{}\n");
    q->binding_pass();  // too soon after the last pass: nothing
    EXPECT_FALSE(claude.session_id);
    pass();
    EXPECT_EQ(claude.session_id, "cccccccc-2222-4333-8444-555555555555");
    EXPECT_FALSE(fork.fork_of);
}

// The second pass comes only 1501 ms after the first, so the new HEAD is not read. After 9000 ms
// more and another pass, a detached HEAD shows as the first seven hex digits of its hash.
TEST_F(Binding, BranchIsReadAtMostEveryTenSeconds) {
    add(TabKind::Shell, 1, false);
    testing_support::write_file(folder / ".git" / "HEAD", "ref: refs/heads/feature/x\n");
    pass();
    EXPECT_EQ(q->projects[0].branch, "feature/x");
    testing_support::write_file(folder / ".git" / "HEAD", "0123456789abcdef0123456789abcdef01234567\n");
    pass();
    EXPECT_EQ(q->projects[0].branch, "feature/x");
    app.clock.advance(9000ms);
    pass();
    EXPECT_EQ(q->projects[0].branch, "0123456");
}

TEST_F(Binding, SubagentListsFollowTheirFilesExceptInClosedProjects) {
    const std::string session = "aaaaaaaa-2222-4333-8444-555555555555";
    add(TabKind::Claude, 1, false).session_id = session;
    add(TabKind::Shell, 2, false).subagents.resize(1);  // not Claude: emptied
    auto folder_of_agents = *context::sessions_dir(folder.string()) / session / "subagents";
    auto meta = testing_support::write_file(folder_of_agents / "agent-a1.meta.json",
                                            R"({"agentType":"general-purpose","description":"Explore the repo"})");
    auto log = testing_support::write_file(
        folder_of_agents / "agent-a1.jsonl",
        R"({"parentUuid":null,"type":"assistant","message":{"content":[{"type":"text","text":"Reading."}]}})"
        "\n");
    // Both files are dated a minute back; at that age the sub-agent still counts as running, but
    // ten minutes later it does not.
    testing_support::set_mtime_ms(meta, app.clock.ms - 60'000);
    testing_support::set_mtime_ms(log, app.clock.ms - 60'000);
    pass();
    ASSERT_EQ(q->projects[0].tabs[0].subagents.size(), 1u);
    const auto& agent = q->projects[0].tabs[0].subagents[0];
    EXPECT_EQ(agent.description, "Explore the repo");
    EXPECT_TRUE(agent.running);
    EXPECT_EQ(agent.current, "Reading.");
    EXPECT_TRUE(q->projects[0].tabs[1].subagents.empty());

    // Ten minutes on it has finished; a closed project keeps what it had.
    app.clock.advance(10min);
    pass();
    EXPECT_FALSE(q->projects[0].tabs[0].subagents.at(0).running);
    q->projects[0].closed = true;
    std::filesystem::remove_all(folder_of_agents);
    pass();
    EXPECT_EQ(q->projects[0].tabs[0].subagents.size(), 1u);
}
