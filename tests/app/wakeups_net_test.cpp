// A lead's tool call over the real workers server reaches a window nobody touches: the call is
// answered and the worker's new tab is drawn with no input.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/idle_loop.h"
#include "workers/http_client.h"
#include "workers/server.h"

namespace fs = std::filesystem;
using nlohmann::json;

TEST(WakeupsNet, AWorkersTabIsDrawnWithNoInput) {
    app::Services services = testing_support::TestApp().services();
    services.start_workers = [] { return workers::Server::start(); };
    testing_support::AppFrames f(false, 1440, 900, std::move(services), true);
    testing_support::IdleLoop loop(f);
    testing_support::add_fake_claude_project(*f.q, f.home.root());
    f.q->settings.workers_ask = false;
    f.q->settings.remote_control = false;
    ASSERT_TRUE(f.q->workers);
    f.app.cc.repaint->request();  // the frame that adding the project brings

    const std::uint64_t lead = f.q->projects[0].tabs[0].id;
    const fs::path config = f.home.data() / "mcp" / ("tab-" + std::to_string(lead) + ".json");
    ASSERT_TRUE(loop.draws([&] { return fs::exists(config); }));
    const json handed = json::parse(testing_support::read_file(config));
    const std::string key = handed["mcpServers"]["quillmesh"]["headers"]["Authorization"].get<std::string>().substr(7);

    const json request{{"jsonrpc", "2.0"},
                       {"id", 1},
                       {"method", "tools/call"},
                       {"params", {{"name", "start_worker"}, {"arguments", {{"title", "Review"}, {"task", "look"}}}}}};
    workers_test::Reply reply;
    std::thread client([&] { reply = workers_test::exchange(f.q->workers->port(), workers_test::post(key, request.dump())); });
    const bool drawn = loop.drew([&] { return f.q->drawn_facts().tabs.size() == 2; });
    if (!drawn) f.frames(2);  // answers the call, so the client ends either way
    client.join();
    ASSERT_TRUE(drawn);
    EXPECT_EQ(reply.status, 200) << reply.raw;
    EXPECT_EQ(f.q->projects[0].tabs[1].parent, lead);
}
