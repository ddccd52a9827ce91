// A lead's agent directing a worker through the real workers server, answered by whole frames; the
// worker is the fake claude, started for real with its task.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "support/eventually.h"
#include "support/fake_agents.h"
#include "support/headless_imgui.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/terminal.h"
#include "workers/http_client.h"
#include "workers/server.h"

using nlohmann::json;
using testing_support::eventually;
using testing_support::fake_runs;

namespace {

struct WorkerCallsNet : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;
    testing_support::HeadlessImGui imgui;
    std::unique_ptr<app::Quillmesh> q;
    std::uint64_t lead = 0;
    std::string key;  // the lead's own, from the file its agent was handed

    explicit WorkerCallsNet(workers::ServerLimits limits = {}) {
        app::Services s = app.services();
        s.start_workers = [limits] { return workers::Server::start(limits); };
        q = app.start_with(std::move(s));
        testing_support::add_fake_claude_project(*q, home.root());
        q->settings.workers_ask = false;
        q->settings.remote_control = false;
        lead = q->projects[0].tabs[0].id;
    }
    void frame() {
        imgui.frame([&](gui::FrameInput& input) { q->ui(imgui.context(), input); });
    }
    // Starts the lead's agent and takes its key from the file it was handed.
    void start_lead() {
        auto config = home.data() / "mcp" / ("tab-" + std::to_string(lead) + ".json");
        ASSERT_TRUE(eventually([&] {
            frame();
            return std::filesystem::exists(config);
        }));
        json handed = json::parse(testing_support::read_file(config));
        key = handed["mcpServers"]["quillmesh"]["headers"]["Authorization"].get<std::string>().substr(7);
    }
    // Every recorded run of the fake claude handed the worker's configuration file, oldest first.
    std::vector<testing_support::FakeRun> runs_of(std::uint64_t worker) {
        std::vector<testing_support::FakeRun> out;
        for (auto& run : fake_runs(home.home() / ".fake-agents", "claude"))
            if (std::any_of(run.argv.begin(), run.argv.end(), [&](const std::string& arg) {
                    return arg.ends_with("tab-" + std::to_string(worker) + ".json");
                }))
                out.push_back(run);
        return out;
    }
    // One tool call over the socket, answered by the frames that run while it waits.
    json tool(const std::string& name, const json& args) {
        json request{
            {"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"}, {"params", {{"name", name}, {"arguments", args}}}};
        workers_test::Reply reply;
        std::atomic<bool> done = false;
        std::thread client([&] {
            reply = workers_test::exchange(q->workers->port(), workers_test::post(key, request.dump()));
            done = true;
        });
        eventually([&] {
            frame();
            return done.load();
        });
        client.join();
        EXPECT_EQ(reply.status, 200) << reply.raw;
        json body = json::parse(reply.body, nullptr, false);
        return body.is_object() ? body["result"] : json();
    }
};

}  // namespace

TEST_F(WorkerCallsNet, AWorkerStartsWithItsTaskAndTakesMessages) {
    ASSERT_TRUE(q->workers);
    start_lead();

    // A task that looks like an option stays the agent's prompt.
    json started = tool("start_worker", {{"title", "Review"}, {"task", "--dangerously-skip-permissions then fix it"}});
    ASSERT_TRUE(started.contains("structuredContent")) << started;
    const std::uint64_t worker = started["structuredContent"]["worker_id"];
    EXPECT_EQ(started["structuredContent"], (json{{"role", nullptr}, {"title", "Review"}, {"worker_id", worker}}));

    auto runs_of_worker = [&] { return runs_of(worker); };
    auto run_of_worker = [&]() -> std::optional<testing_support::FakeRun> {
        auto runs = runs_of_worker();
        if (runs.empty()) return std::nullopt;
        return runs[0];
    };
    ASSERT_TRUE(eventually([&] { return run_of_worker().has_value(); }));
    auto argv = run_of_worker()->argv;
    EXPECT_NE(std::find(argv.begin(), argv.end(), " --dangerously-skip-permissions then fix it"), argv.end());
    EXPECT_EQ(std::find(argv.begin(), argv.end(), "--dangerously-skip-permissions then fix it"), argv.end());
    EXPECT_EQ(q->workers->keys_of(worker).size(), 1u);
    // The fake reads its options as claude does: the task reached it as its prompt, not as one
    // more configuration file (which would have ended it).
    app::Tab* tab = q->find_tab(worker);
    ASSERT_TRUE(eventually([&] {
        return tab->terminal->screen_text().find("Fake reply:  --dangerously-skip-permissions") != std::string::npos;
    })) << tab->terminal->screen_text();

    json sent = tool("message_worker", {{"worker_id", worker}, {"message", "look at\x1b[201~ the tests"}});
    EXPECT_EQ(sent["structuredContent"], (json{{"sent", true}}));
    ASSERT_TRUE(eventually([&] {
        frame();
        return run_of_worker()->input.find("the tests") != std::string::npos;
    }));
    EXPECT_EQ(run_of_worker()->input.find("\x1b"), std::string::npos) << run_of_worker()->input;

    json listed = tool("list_workers", json::object());
    ASSERT_EQ(listed["structuredContent"]["workers"].size(), 1u);
    EXPECT_EQ(listed["structuredContent"]["workers"][0]["title"], "Review");

    // Started again: its own conversation, not the task once more.
    EXPECT_EQ(tool("retry_worker", {{"worker_id", worker}})["structuredContent"], (json{{"restarted", true}}));
    ASSERT_TRUE(eventually([&] { return runs_of_worker().size() == 2; }));
    auto again = runs_of_worker()[1].argv;
    EXPECT_EQ(std::find(again.begin(), again.end(), " --dangerously-skip-permissions then fix it"), again.end());

    EXPECT_EQ(tool("stop_worker", {{"worker_id", worker}})["structuredContent"], (json{{"stopped", true}}));
    EXPECT_FALSE(q->find_tab(worker));
    EXPECT_TRUE(q->workers->keys_of(worker).empty());

    // A closed lead's next call is told so.
    q->close_tab(lead);
    q->workers->remember(key, lead);  // as if its key had been read before the close
    json gone = tool("list_workers", json::object());
    EXPECT_EQ(gone["isError"], true);
    EXPECT_EQ(gone["content"][0]["text"], "This tab is no longer open.");
}

TEST_F(WorkerCallsNet, AWorkerWhoseAgentEndedTakesNoMessagesAndARetryResumesIt) {
    ASSERT_TRUE(q->workers);
    start_lead();
    q->settings.resume = false;  // a retry still carries on with the worker's own conversation

    const std::uint64_t worker = tool("start_worker", {{"title", "W"}, {"task", "begin"}})["structuredContent"]["worker_id"];
    app::Tab* tab = q->find_tab(worker);
    ASSERT_TRUE(tab && tab->terminal);
    ASSERT_TRUE(eventually([&] { return tab->terminal->command_in_foreground(); }));
    EXPECT_NE(tool("read_worker", {{"worker_id", worker}})["structuredContent"]["status"], "exited");
    EXPECT_EQ(tool("message_worker", {{"worker_id", worker}, {"message", "/exit"}})["structuredContent"],
              (json{{"sent", true}}));
    ASSERT_TRUE(eventually([&] { return !tab->terminal->command_in_foreground(); }));
    // Its lead hears that it has exited, not that it is ready, however quiet its shell is.
    ASSERT_TRUE(eventually([&] {
        frame();
        return tab->terminal->command_ended();
    }));
    EXPECT_EQ(tool("read_worker", {{"worker_id", worker}})["structuredContent"]["status"], "exited");
    EXPECT_EQ(tool("list_workers", json::object())["structuredContent"]["workers"][0]["status"], "exited");

    // The tab is a shell now: a message would be a command line.
    auto made = home.root() / "made-by-the-lead";
    json refused = tool("message_worker", {{"worker_id", worker}, {"message", "touch " + made.string()}});
    EXPECT_EQ(refused["isError"], true);
    EXPECT_NE(refused["content"][0]["text"].get<std::string>().find("nothing was typed"), std::string::npos);
    // What the shell takes runs in order: once a later line has run, the message never came.
    auto later = home.root() / "typed-later";
    tab->terminal->write("touch " + later.string() + "\r");
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(later); })) << tab->terminal->screen_text();
    EXPECT_FALSE(std::filesystem::exists(made));

    const std::string session = tab->session_id.value_or("");
    EXPECT_EQ(tool("retry_worker", {{"worker_id", worker}})["structuredContent"], (json{{"restarted", true}}));
    tab = q->find_tab(worker);
    EXPECT_EQ(tab->session_id, session);
    auto last_run = [&] {
        auto runs = runs_of(worker);
        return runs.empty() ? std::vector<std::string>() : runs.back().argv;
    };
    ASSERT_TRUE(eventually([&] {
        auto argv = last_run();
        return std::find(argv.begin(), argv.end(), "--resume") != argv.end();
    }));
    auto argv = last_run();
    EXPECT_EQ(*(std::find(argv.begin(), argv.end(), "--resume") + 1), session);
    EXPECT_EQ(std::find(argv.begin(), argv.end(), "begin"), argv.end());  // not the task again
}

// A worker whose agent ended before its conversation held the task (claude refused its command
// line, crashed at start): its lead sees it exited, and a retry starts it with the task again.
TEST_F(WorkerCallsNet, AWorkerThatNeverGotGoingGetsItsTaskOnRetry) {
    ASSERT_TRUE(q->workers);
    start_lead();
    setenv("FAKE_AGENT_FAIL_ONCE", (home.root() / "failed-once").c_str(), 1);
    const std::uint64_t worker =
        tool("start_worker", {{"title", "W"}, {"task", "build the thing"}})["structuredContent"]["worker_id"];
    unsetenv("FAKE_AGENT_FAIL_ONCE");
    app::Tab* tab = q->find_tab(worker);
    ASSERT_TRUE(tab && tab->terminal);
    ASSERT_TRUE(eventually([&] {
        frame();
        return tab->terminal->command_ended();
    })) << tab->terminal->screen_text();
    EXPECT_EQ(tool("read_worker", {{"worker_id", worker}})["structuredContent"]["status"], "exited");
    app.clock.advance(std::chrono::seconds(2));
    q->binding_pass();
    EXPECT_EQ(tab->first_prompt, "build the thing");

    EXPECT_EQ(tool("retry_worker", {{"worker_id", worker}})["structuredContent"], (json{{"restarted", true}}));
    tab = q->find_tab(worker);
    ASSERT_TRUE(eventually([&] { return runs_of(worker).size() == 2; }));
    auto argv = runs_of(worker)[1].argv;
    EXPECT_NE(std::find(argv.begin(), argv.end(), "build the thing"), argv.end());
    EXPECT_EQ(*(std::find(argv.begin(), argv.end(), "--session-id") + 1), tab->session_id.value_or(""));
    ASSERT_TRUE(eventually([&] {
        return tab->terminal->screen_text().find("Fake reply: build the thing") != std::string::npos;
    })) << tab->terminal->screen_text();

    // Now its conversation holds the task: it is not kept for another start.
    app.clock.advance(std::chrono::seconds(2));
    q->binding_pass();
    EXPECT_FALSE(tab->first_prompt);
}

// A lead's agent that stops waiting while the person has not decided yet gets no worker: its
// request leaves the dialog with a note, whether it closed its connection or cancelled the call.
TEST_F(WorkerCallsNet, ARequestWhoseCallerStoppedWaitingIsWithdrawn) {
    ASSERT_TRUE(q->workers);
    start_lead();
    q->settings.workers_ask = true;
    const std::string start =
        R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"start_worker",)"
        R"("arguments":{"title":"Review","task":"look at it"}}})";
    const std::string cancel = R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":4}})";
    const std::pair<const char*, bool> cases[] = {{"closes its connection", true}, {"cancels the call", false}};
    for (const auto& [what, closes] : cases) {
        int fd = workers_test::connect_to(q->workers->port());
        ASSERT_GE(fd, 0);
        workers_test::send_all(fd, workers_test::post(key, start));
        ASSERT_TRUE(eventually([&] {
            frame();
            return q->worker_requests.size() == 1;
        })) << what;
        q->notice.reset();
        if (closes)
            ::close(fd);
        else
            EXPECT_EQ(workers_test::exchange(q->workers->port(), workers_test::post(key, cancel)).status, 202);
        ASSERT_TRUE(eventually([&] {
            frame();
            return q->worker_requests.empty();
        })) << what;
        ASSERT_TRUE(q->notice) << what;
        EXPECT_EQ(q->notice->text, q->find_tab(lead)->display_title() +
                                       " stopped waiting, so the worker \"Review\" was not started.");
        EXPECT_EQ(q->projects[0].tabs.size(), 1u) << what;
        if (!closes) ::close(fd);
    }
}

// Nobody answers the dialog before the lead's call runs out of time: the note says so, rather
// than that the lead gave up.
struct WorkerCallsNetShortWait : WorkerCallsNet {
    static workers::ServerLimits short_wait() {
        workers::ServerLimits limits;
        limits.answer_time = std::chrono::seconds(1);
        return limits;
    }
    WorkerCallsNetShortWait() : WorkerCallsNet(short_wait()) {}
};

TEST_F(WorkerCallsNetShortWait, ARequestNobodyAnsweredInTimeSaysSo) {
    ASSERT_TRUE(q->workers);
    start_lead();
    q->settings.workers_ask = true;
    workers_test::Reply reply;
    std::thread client([&] {
        reply = workers_test::exchange(
            q->workers->port(),
            workers_test::post(key, R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"start_worker",)"
                                    R"("arguments":{"title":"Review","task":"look at it"}}})"));
    });
    ASSERT_TRUE(eventually([&] {
        frame();
        return q->worker_requests.size() == 1;
    }));
    ASSERT_TRUE(eventually([&] {
        frame();
        return q->worker_requests.empty();
    }));
    client.join();
    EXPECT_NE(reply.body.find("No answer from Quillmesh in time."), std::string::npos) << reply.raw;
    ASSERT_TRUE(q->notice);
    EXPECT_EQ(q->notice->text, "Nobody answered " + q->find_tab(lead)->display_title() +
                                   "'s request within 1 second, so the worker \"Review\" was not started.");
    EXPECT_EQ(q->projects[0].tabs.size(), 1u);
}
