// The workers server over real loopback connections: the request rules, JSON-RPC answers, tool
// calls handed to a stand-in for the UI thread, and connections that misbehave.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/eventually.h"
#include "support/temp_home.h"
#include "workers/config.h"
#include "workers/http_client.h"
#include "workers/server.h"

using namespace std::chrono_literals;
using nlohmann::json;
using namespace workers_test;

namespace {

// Registered for tab 5 by start(), so every rpc() speaks as tab 5. The "unknown key" case drops
// the first character and appends '0', which keeps the length but matches nothing registered.
const std::string kKey = "0123456789abcdef0123456789abcdef0123456789abcdef";
// Compared as exact text, so this key order is the order the server must write for a parse
// failure. The other expected bodies list their keys sorted.
const std::string kParseError = R"({"jsonrpc":"2.0","error":{"code":-32700,"message":"parse error"},"id":null})";

// Takes calls the way the frame does, a few times a second, and answers them through `answer`;
// a call it gets no answer for is held, unanswered.
class FakeUi {
public:
    using Answerer = std::function<std::optional<workers::Answer>(const workers::Call&)>;

    // The thread starts at once and, every 2 ms, drains take_calls(). It records each call's name,
    // args and tab under mutex_, then either sends the Answer that answer_ returns or moves the
    // call into held_, leaving its reply unsent. Only this thread touches held_ until stop() joins
    // it.
    FakeUi(workers::Server& server, Answerer answer) : server_(server), answer_(std::move(answer)) {
        thread_ = std::thread([this] {
            while (!stop_) {
                for (auto& call : server_.take_calls()) {
                    {
                        std::lock_guard lock(mutex_);
                        seen_.push_back({call.name, call.args, call.tab});
                    }
                    if (auto a = answer_(call))
                        call.reply.send(std::move(*a));
                    else
                        held_.push_back(std::move(call));
                }
                std::this_thread::sleep_for(2ms);
            }
        });
    }
    // Tests that reset the server call stop() first, because the thread keeps calling
    // server_.take_calls() until it is joined.
    ~FakeUi() { stop(); }
    // stop_ is read once per round, and join waits for the round in progress, so once stop()
    // returns nothing more is taken or held. The joinable check makes the destructor's second call
    // do nothing.
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

    // A copy of what a call carried, so a test can check it after the Call itself has been
    // answered or moved away.
    struct Seen {
        std::string name;
        json args;
        std::uint64_t tab;
    };
    // Returned by copy under the lock, since the thread may be appending at the same moment.
    std::vector<Seen> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    // Calls held unanswered; read them after stop().
    std::vector<workers::Call>& held() { return held_; }

private:
    workers::Server& server_;
    Answerer answer_;
    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::vector<Seen> seen_;
    std::vector<workers::Call> held_;
    std::thread thread_;
};

// Each test gets its own temporary home and its own server. start() must come before call() or
// rpc(), which read server->port().
struct Mcp : ::testing::Test {
    testing_support::TempHome home;
    std::unique_ptr<workers::Server> server;

    // A server that failed to start, or got port 0, ends the test here. Otherwise kKey is
    // remembered for tab 5, the tab each FakeUi check expects.
    void start(workers::ServerLimits limits = {}) {
        server = workers::Server::start(limits);
        ASSERT_TRUE(server);
        ASSERT_NE(server->port(), 0);
        server->remember(kKey, 5);
    }
    // call() sends the raw bytes untouched, so a test can build any head, malformed ones included.
    // rpc() wraps a JSON body in a keyed POST built by post().
    Reply call(std::string_view raw) { return exchange(server->port(), raw); }
    Reply rpc(std::string_view body) { return call(post(kKey, body)); }
};

// Applied to every reply, refusals included. The Content-Length must equal the body actually read,
// so a body cut short or padded fails here.
void expect_well_formed(const Reply& r, const std::string& what) {
    EXPECT_TRUE(r.head.find("Content-Type: application/json\r\n") != std::string::npos) << what;
    EXPECT_TRUE(r.head.find("Connection: close\r\n") != std::string::npos) << what;
    EXPECT_TRUE(r.head.find("Content-Length: " + std::to_string(r.body.size()) + "\r\n") != std::string::npos) << what;
}

// Builds a ping body of exactly total bytes by filling the "pad" string with 'x'. total must
// exceed the fixed parts, or the size subtraction wraps. padded_ping(262144) is the largest body
// expected to be served, one byte under the 262145 refused with 413.
std::string padded_ping(std::size_t total) {
    std::string start = R"({"id":1,"method":"ping","pad":")";
    std::string end = R"("})";
    return start + std::string(total - start.size() - end.size(), 'x') + end;
}

}  // namespace

TEST_F(Mcp, RequestRulesAndHousekeepingAnswers) {
    start();
    std::string auth = "Authorization: Bearer " + kKey + "\r\n";
    std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    std::string instructions =
        "Quillmesh can run workers: separate Claude agents in their own tabs, shown to the person as cards joined to "
        "you. Use start_worker to hand off independent work, then list_workers / read_worker to follow it.";
    // The expected initialize result: the server echoes params.protocolVersion when it is given
    // and puts in its own default otherwise. Compared as text, so keys are in sorted order.
    auto init_result = [&](const std::string& version) {
        return R"({"id":2,"jsonrpc":"2.0","result":{"capabilities":{"tools":{}},"instructions":")" + instructions +
               R"(","protocolVersion":")" + version + R"(","serverInfo":{"name":"quillmesh","version":"0.2.28"}}})";
    };
    // The whole request is spelled out with one chosen Host, so the host is the only thing that
    // differs from an accepted ping.
    auto with_host = [&](const std::string& host) {
        return "POST /mcp HTTP/1.1\r\nHost: " + host + "\r\n" + auth + "Content-Length: " + std::to_string(ping.size()) +
               "\r\n\r\n" + ping;
    };
    // Cases run in order on one server, so a refusal that left the server unable to go on would
    // also fail every later case.
    struct Case {
        const char* what;
        std::string request;
        int status;
        std::string body;
    } cases[] = {
        {"ping", post(kKey, ping), 200, R"({"id":1,"jsonrpc":"2.0","result":{}})"},
        {"null id kept", post(kKey, R"({"id":null,"method":"ping"})"), 200,
         R"({"id":null,"jsonrpc":"2.0","result":{}})"},
        {"text id kept", post(kKey, R"({"id":"a-1","method":"ping"})"), 200,
         R"({"id":"a-1","jsonrpc":"2.0","result":{}})"},
        {"initialize echoes the version",
         post(kKey, R"({"id":2,"method":"initialize","params":{"protocolVersion":"1999-01-01"}})"), 200,
         init_result("1999-01-01")},
        {"initialize without params", post(kKey, R"({"id":2,"method":"initialize"})"), 200, init_result("2025-06-18")},
        {"unknown method", post(kKey, R"({"id":3,"method":"resources/list"})"), 200,
         R"({"error":{"code":-32601,"message":"unknown method resources/list"},"id":3,"jsonrpc":"2.0"})"},
        {"no method", post(kKey, R"({"id":3})"), 200,
         R"({"error":{"code":-32601,"message":"unknown method "},"id":3,"jsonrpc":"2.0"})"},
        {"notification", post(kKey, R"({"jsonrpc":"2.0","method":"notifications/initialized"})"), 202, ""},
        {"batch not processed", post(kKey, R"([{"id":1,"method":"ping"}])"), 202, ""},
        {"empty body", post(kKey, ""), 400, kParseError},
        {"malformed JSON", post(kKey, R"({"id":1,)"), 400, kParseError},
        {"invalid UTF-8 in a string", post(kKey, "{\"id\":1,\"method\":\"\xff\"}"), 400, kParseError},
        {"nesting too deep",
         post(kKey, R"({"id":1,"method":"ping","x":)" + std::string(200, '[') + std::string(200, ']') + "}"), 400,
         kParseError},
        {"query string", request("POST", "/mcp?x=1", auth, ping), 404, "{}"},
        {"path case", request("POST", "/MCP", auth, ping), 404, "{}"},
        {"other path without key", request("POST", "/other", "", ping), 404, "{}"},
        {"GET with key", request("GET", "/mcp", auth, ""), 405, "{}"},
        {"GET without key", request("GET", "/mcp", "", ""), 401, R"({"error":"unknown key"})"},
        {"lower-case bearer", request("POST", "/mcp", "Authorization: bearer " + kKey + "\r\n", ping), 401,
         R"({"error":"unknown key"})"},
        {"Bearer and nothing", request("POST", "/mcp", "Authorization: Bearer \r\n", ping), 401,
         R"({"error":"unknown key"})"},
        {"unknown key", post(kKey.substr(1) + "0", ping), 401, R"({"error":"unknown key"})"},
        {"header names trimmed and folded",
         "POST /mcp HTTP/1.1\r\nauthorization:Bearer " + kKey + "\r\nCONTENT-LENGTH : +" + std::to_string(ping.size()) +
             "\r\nNo colon here\r\n\r\n" + ping,
         200, R"({"id":1,"jsonrpc":"2.0","result":{}})"},
        {"largest body", post(kKey, padded_ping(262144)), 200, R"({"id":1,"jsonrpc":"2.0","result":{}})"},
        {"body too large, refused unread", request("POST", "/mcp", auth + "Content-Length: 262145\r\n", ""), 413, "{}"},
        {"another site's host", with_host("evil.example"), 403, "{}"},
        {"a rebound name in the host", with_host("127.0.0.1.evil.example:80"), 403, "{}"},
        {"two hosts, whichever a check would read", request("POST", "/mcp", auth + "Host: 127.0.0.1\r\n", ping), 400,
         R"({"error":"two Host headers"})"},
        {"two hosts, the second from elsewhere", request("POST", "/mcp", auth + "Host: evil.example\r\n", ping), 400,
         R"({"error":"two Host headers"})"},
        {"an opaque origin, a page all the same", request("POST", "/mcp", auth + "Origin: null\r\n", ping), 403,
         "{}"},
        {"a web page's origin", request("POST", "/mcp", auth + "Origin: http://evil.example:80\r\n", ping), 403, "{}"},
        {"loopback host and origin",
         "POST /mcp HTTP/1.1\r\nHost: localhost:8\r\nOrigin: http://[::1]:9\r\n" + auth +
             "Content-Length: " + std::to_string(ping.size()) + "\r\n\r\n" + ping,
         200, R"({"id":1,"jsonrpc":"2.0","result":{}})"},
    };
    // Each request goes on its own connection. Both status and exact body are checked, so a right
    // status with a wrong error text still fails.
    for (const auto& c : cases) {
        Reply r = call(c.request);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.body, c.body) << c.what;
        expect_well_formed(r, c.what);
    }
}

// Expects the six tool names in this order. Beyond the names it checks only a few fixed points of
// the schemas.
TEST_F(Mcp, ToolsListServesTheSixTools) {
    start();
    Reply r = rpc(R"({"id":4,"method":"tools/list"})");
    ASSERT_EQ(r.status, 200);
    // tools is indexed by position from here on, so the order asserted below is what makes
    // tools[0], tools[1], tools[3] and tools[5] mean start_worker, list_workers, message_worker
    // and stop_worker.
    json tools = json::parse(r.body)["result"]["tools"];
    std::vector<std::string> names;
    for (const auto& t : tools) names.push_back(t["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"start_worker", "list_workers", "read_worker", "message_worker",
                                               "retry_worker", "stop_worker"}));
    // nlohmann::json keeps object keys sorted, so dump() gives one fixed text, and this string
    // pins the whole stop_worker entry.
    EXPECT_EQ(
        tools[5].dump(),
        R"({"description":"Stop one of your workers and close its tab.","inputSchema":{"properties":{"worker_id":)"
        R"({"type":"integer"}},"required":["worker_id"],"type":"object"},"name":"stop_worker"})");
    // A tool without arguments still has an object schema with an empty properties object, not a
    // missing one.
    EXPECT_EQ(tools[1]["inputSchema"].dump(), R"({"properties":{},"type":"object"})");
    EXPECT_EQ(tools[0]["inputSchema"]["properties"]["title"]["description"],
              "A short name for the worker's tab, e.g. \"Review the installer\"");
    EXPECT_EQ(tools[0]["inputSchema"]["required"], json::parse(R"(["title","task"])"));
    EXPECT_FALSE(tools[3]["inputSchema"]["properties"]["message"].contains("description"));
}

// The FakeUi answers message_worker with a JSON object and anything else with a text. The expected
// bodies show that an object comes back as both text content and structuredContent, and a text as
// an isError result.
TEST_F(Mcp, ToolCallsReachTheUiAndTheirAnswersComeBack) {
    start();
    FakeUi ui(*server, [](const workers::Call& call) -> std::optional<workers::Answer> {
        if (call.name == "message_worker") return json{{"sent", true}};
        return std::string("Unknown tool " + call.name + ".");
    });
    struct Case {
        const char* what;
        std::string body;
        std::string name;
        json args;
        std::string answer;
    } cases[] = {
        {"success wraps the value",
         R"({"id":9,"method":"tools/call","params":{"name":"message_worker","arguments":{"worker_id":3,"message":"hi"}}})",
         "message_worker", json{{"message", "hi"}, {"worker_id", 3}},
         R"({"id":9,"jsonrpc":"2.0","result":{"content":[{"text":"{\"sent\":true}","type":"text"}],)"
         R"("structuredContent":{"sent":true}}})"},
        {"an error text is a tool error", R"({"id":"x","method":"tools/call","params":{"name":"fly"}})", "fly",
         json::object(),
         R"({"id":"x","jsonrpc":"2.0","result":{"content":[{"text":"Unknown tool fly.","type":"text"}],"isError":true}})"},
        {"no params: empty name and arguments", R"({"id":1,"method":"tools/call"})", "", json::object(),
         R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"Unknown tool .","type":"text"}],"isError":true}})"},
        {"explicit null arguments stay null", R"({"id":1,"method":"tools/call","params":{"name":7,"arguments":null}})",
         "", json(nullptr),
         R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"Unknown tool .","type":"text"}],"isError":true}})"},
    };
    for (const auto& c : cases) {
        // Measured before each request so exactly one new call must reach the UI per tools/call. A
        // name that is not a string comes through as an empty name, and explicit null arguments
        // stay null rather than becoming an empty object.
        std::size_t before = ui.seen().size();
        Reply r = rpc(c.body);
        EXPECT_EQ(r.status, 200) << c.what;
        EXPECT_EQ(r.body, c.answer) << c.what;
        auto seen = ui.seen();
        ASSERT_EQ(seen.size(), before + 1) << c.what;
        EXPECT_EQ(seen.back().name, c.name) << c.what;
        EXPECT_EQ(seen.back().args, c.args) << c.what;
        EXPECT_EQ(seen.back().tab, 5u) << c.what;  // from the key, not the request
    }
}

// With answer_time at 20 s, a call that never woke the UI would come back as the timeout text, and
// the body check below would fail.
TEST_F(Mcp, AnArrivingCallWakesTheUiThatSleeps) {
    workers::ServerLimits limits;
    limits.answer_time = 20s;
    start(limits);
    std::mutex mutex;
    std::condition_variable woken;
    bool arrived = false;
    // arrived is set under the mutex before notifying, and the wait has a predicate, so a wake
    // that comes before the ui thread starts waiting is still seen.
    server->on_call([&] {
        {
            std::lock_guard lock(mutex);
            arrived = true;
        }
        woken.notify_one();
    });
    // This UI never looks on its own: only the wake-up brings it to the call.
    std::thread ui([&] {
        std::unique_lock lock(mutex);
        // The 60 s only bounds a hung test. The predicate also absorbs spurious wakes.
        woken.wait_for(lock, 60s, [&] { return arrived; });
        lock.unlock();
        // The lock is released first so the callback, run on a server thread, is not kept waiting
        // while the replies are sent.
        for (auto& call : server->take_calls()) call.reply.send(json{{"sent", true}});
    });
    Reply r = rpc(R"({"id":1,"method":"tools/call","params":{"name":"message_worker","arguments":{}}})");
    ui.join();
    // Cleared before mutex, woken and arrived go out of scope, since the callback refers to them.
    server->on_call(nullptr);
    EXPECT_NE(r.body.find(R"("structuredContent":{"sent":true})"), std::string::npos) << r.body;
}

// answer_time of 150 ms with a UI that holds every call: the request must come back with the
// timeout text as an isError tool result, not an HTTP error.
TEST_F(Mcp, UnansweredCallsTimeOutAndLateAnswersGoNowhere) {
    workers::ServerLimits limits;
    limits.answer_time = 150ms;
    start(limits);
    FakeUi ui(*server, [](const workers::Call&) { return std::nullopt; });  // as if waiting for the person
    Reply r = rpc(R"({"id":1,"method":"tools/call","params":{"name":"start_worker"}})");
    EXPECT_EQ(
        r.body,
        R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"No answer from Quillmesh in time.","type":"text"}],)"
        R"("isError":true}})");
    // stop() first, because held() may only be read once the FakeUi thread has been joined.
    ui.stop();
    ASSERT_EQ(ui.held().size(), 1u);
    // send() returns false here because the request was already answered with the timeout text.
    EXPECT_FALSE(ui.held()[0].reply.send(json{{"worker_id", 8}}));  // approved late: harmless
}

// The UI takes each call and destroys it without replying. The test expects the timeout text in a
// reply that arrives right away, so dropping the Call must answer it.
TEST_F(Mcp, ACallDroppedUnansweredIsAnsweredAtOnce) {
    start();  // the full wait would be minutes
    // Atomic, because the ui thread reads it while the test thread sets it after the reply
    // arrives.
    std::atomic<bool> stop = false;
    std::thread ui([&] {
        while (!stop) {
            server->take_calls();  // dropped on the floor
            std::this_thread::sleep_for(2ms);
        }
    });
    Reply r = rpc(R"({"id":1,"method":"tools/call","params":{"name":"list_workers"}})");
    stop = true;
    ui.join();
    EXPECT_NE(r.body.find("No answer from Quillmesh in time."), std::string::npos);
}

namespace {

// Sends `bytes`, then leaves the connection as it is; tells whether the server closed it
// without a byte of response, and how long that took.
struct Outcome {
    // closed_silently is true when the server closed without sending a single byte. after runs
    // from just after connecting to the end of the read.
    bool closed_silently = false;
    std::chrono::milliseconds after{};
};

// With half_close the write side is shut, so the server sees end of input with the request
// unfinished. The read lasts until the server closes or the helper gives up.
Outcome send_and_watch(std::uint16_t port, std::string_view bytes, bool half_close = false) {
    int fd = connect_to(port);
    auto begin = std::chrono::steady_clock::now();
    send_all(fd, bytes);
    if (half_close) ::shutdown(fd, SHUT_WR);
    std::string got = read_all(fd);
    Outcome out{got.empty(),
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin)};
    ::close(fd);
    return out;
}

}  // namespace

// With request_time at 300 ms, each request stays incomplete. A stall and an early end of input
// must both end in a silent close, with no 400 or other status sent.
TEST_F(Mcp, StalledAndShortRequestsAreDroppedWithoutAnswer) {
    workers::ServerLimits limits;
    limits.request_time = 300ms;
    start(limits);
    std::string head = "POST /mcp HTTP/1.1\r\nAuthorization: Bearer " + kKey + "\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        bool half_close;
    } cases[] = {
        {"stalls inside the head", "POST /mcp HTTP/1.1\r\nAutho", false},
        {"stalls inside the body", head + "Content-Length: 20\r\n\r\n{\"id\":", false},
        {"half-closes before the body is complete", head + "Content-Length: 20\r\n\r\n{\"id\":", true},
    };
    for (const auto& c : cases) {
        Outcome out = send_and_watch(server->port(), c.bytes, c.half_close);
        EXPECT_TRUE(out.closed_silently) << c.what;
        EXPECT_LT(out.after, 10s) << c.what;  // the request deadline, not the test's own limit
    }
}

namespace {

// Concatenates line(0) through line(times - 1), so each line can carry its index.
std::string repeated(std::size_t times, const std::function<std::string(std::size_t)>& line) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += line(i);
    return out;
}

// The fixed seed gives the same bytes on every run. Each byte is the low 8 bits of one 32-bit
// draw.
std::string garbage(std::size_t size) {
    std::mt19937 bytes(42);
    std::string out(size, '\0');
    for (char& c : out) c = char(bytes() & 0xff);
    return out;
}

}  // namespace

// What an attacker on the machine may send: each gets its status and a closed connection, never a
// reset that would swallow the answer, and the server goes on serving.
TEST_F(Mcp, MalformedRequestsAreAnsweredBeforeTheClose) {
    start();
    const std::string auth = "Authorization: Bearer " + kKey + "\r\n";
    // The body for JSON that parses but is neither an object nor an array. An empty array still
    // counts as a batch and gets 202.
    const std::string invalid_request =
        R"({"error":{"code":-32600,"message":"invalid request"},"id":null,"jsonrpc":"2.0"})";
    // These are matched against the very start of the raw reply, reason phrase included.
    const std::string bad = "HTTP/1.1 400 Bad Request", too_large = "HTTP/1.1 431 Request Header Fields Too Large";
    struct Case {
        const char* what;
        std::string request;
        std::string status_line;
        std::string body;
    } cases[] = {
        {"a bare number", post(kKey, "42"), bad, invalid_request},
        {"a bare text", post(kKey, R"("x")"), bad, invalid_request},
        {"a bare true", post(kKey, "true"), bad, invalid_request},
        {"a bare null", post(kKey, " null "), bad, invalid_request},
        {"an empty batch is still a batch", post(kKey, "[]"), "HTTP/1.1 202 Accepted", ""},
        {"a 100 KB header line", request("POST", "/mcp", auth + "X-Big: " + std::string(100'000, 'b') + "\r\n", "{}"),
         too_large, R"({"error":"header line too long"})"},
        {"20,000 header lines",
         request("POST", "/mcp",
                 repeated(20'000, [](std::size_t i) { return "X-Filler-" + std::to_string(i) + ": y\r\n"; }), "{}"),
         too_large, R"({"error":"too many header lines"})"},
        {"a head over its cap in long lines",
         request("POST", "/mcp",
                 repeated(80, [](std::size_t) { return "X-Filler: " + std::string(1000, 'c') + "\r\n"; }), "{}"),
         too_large, R"({"error":"header too large"})"},
        {"a 100 KB request line", "GET /" + std::string(100'000, 'a') + " HTTP/1.1\r\n\r\n",
         "HTTP/1.1 414 URI Too Long", R"({"error":"request line too long"})"},
        {"10 KB of binary garbage", garbage(10'240), bad, R"({"error":"request is not UTF-8 text"})"},
        {"a header that is not UTF-8", request("POST", "/mcp", auth + "X-Name: \xc3\x28\r\n", "{}"), bad,
         R"({"error":"request is not UTF-8 text"})"},
    };
    // Besides status and body, a connection reset counts as a failure even if the answer arrived.
    // Every reply must also pass expect_well_formed.
    for (const auto& c : cases) {
        Reply r = call(c.request);
        EXPECT_TRUE(r.raw.starts_with(c.status_line + "\r\n")) << c.what << ": " << r.raw.substr(0, 200);
        EXPECT_EQ(r.body, c.body) << c.what;
        EXPECT_FALSE(r.reset) << c.what;
        expect_well_formed(r, c.what);
    }
    // After all the malformed requests above, an ordinary ping still gets 200, so none of them
    // stopped the server.
    EXPECT_EQ(rpc(R"({"id":1,"method":"ping"})").status, 200);
}

// With request_time at 200 ms the client sends a byte about every 10 ms, so the connection is
// never idle for long, yet the request never ends.
TEST_F(Mcp, ATricklingClientIsCutOffAtTheRequestDeadline) {
    workers::ServerLimits limits;
    limits.request_time = 200ms;
    start(limits);
    int fd = connect_to(server->port());
    std::string request = post(kKey, R"({"id":1,"method":"ping"})");
    auto begin = std::chrono::steady_clock::now();
    bool cut = false;
    // i % 8 cycles through the request's first eight bytes, which hold no line end, so no line
    // ever completes. The size-times-100 bound only keeps the loop finite.
    for (std::size_t i = 0; i < request.size() * 100 && !cut; ++i) {
        // Never a full line. A send the closed connection refuses is the cut, seen first.
        if (!send_all(fd, std::string_view(request).substr(i % 8, 1))) {
            cut = true;
            break;
        }
        // The 10 ms poll paces the bytes. A readable socket that gives 0 or an error from recv is
        // the server's close. A byte received leaves cut false.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0) {
            char c;
            cut = ::recv(fd, &c, 1, 0) <= 0;
        }
    }
    ::close(fd);
    EXPECT_TRUE(cut);
    // Far below 10 s, so the cut came from the request deadline and not from the loop running out.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
}

// max_reading of 4 caps the connections read at once. With slow_sender at an hour none of the four
// idle ones is cut, so the fifth must wait: its request is neither answered nor closed.
TEST_F(Mcp, ConnectionsOverTheCapWaitInTheBacklog) {
    workers::ServerLimits limits;
    limits.max_reading = 4;
    limits.slow_sender = std::chrono::hours(1);  // nobody is cut off for the newcomer
    start(limits);
    std::vector<int> idle;
    for (int i = 0; i < 4; ++i) idle.push_back(connect_to(server->port()));
    int waiting = connect_to(server->port());
    ASSERT_GE(waiting, 0);
    ASSERT_TRUE(send_all(waiting, post(kKey, R"({"id":1,"method":"ping"})")));
    pollfd p{waiting, POLLIN, 0};
    // poll returning 0 means no bytes and no close within 100 ms.
    EXPECT_EQ(::poll(&p, 1, 100), 0);  // neither answered nor closed while every slot is taken

    ::close(idle.back());
    idle.pop_back();
    Reply r = split(read_all(waiting));
    EXPECT_EQ(r.status, 200) << r.raw;
    ::close(waiting);
    for (int fd : idle) ::close(fd);
}

namespace {

// Sends every request at once on connections of its own and reads what comes back, in one
// thread; a reply per request, in order.
std::vector<Reply> all_at_once(std::uint16_t port, const std::vector<std::string>& requests) {
    // left is a view into requests[i], so requests must outlive the loop. got collects the reply
    // bytes. done is set once recv reports a close or a hard error.
    struct Conn {
        int fd = -1;
        std::string_view left;
        std::string got;
        bool done = false;
    };
    std::vector<Conn> conns(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        conns[i].fd = connect_to(port);
        conns[i].left = requests[i];
    }
    auto end = std::chrono::steady_clock::now() + 60s;  // only stops a hung test
    while (std::chrono::steady_clock::now() < end) {
        std::vector<pollfd> fds;
        std::vector<std::size_t> which;
        for (std::size_t i = 0; i < conns.size(); ++i) {
            if (conns[i].done || conns[i].fd < 0) continue;
            // POLLOUT is asked for only while bytes remain, so a connection whose request has all
            // gone waits just for its reply.
            fds.push_back({conns[i].fd, short(POLLIN | (conns[i].left.empty() ? 0 : POLLOUT)), 0});
            which.push_back(i);
        }
        if (fds.empty()) break;
        // A poll timeout or error starts another round until every connection is done or the
        // deadline passes.
        if (::poll(fds.data(), fds.size(), 100) <= 0) continue;
        for (std::size_t k = 0; k < fds.size(); ++k) {
            Conn& c = conns[which[k]];
            if ((fds[k].revents & POLLOUT) && !c.left.empty()) {
                // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. MSG_DONTWAIT
                // keeps one full buffer from blocking the rest. A partial send advances left by
                // what went.
                ssize_t n = ::send(c.fd, c.left.data(), c.left.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) c.left.remove_prefix(std::size_t(n));
            }
            if (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buf[4096];
                ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0)
                    c.got.append(buf, std::size_t(n));
                else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                    c.done = true;
            }
        }
    }
    std::vector<Reply> out;
    for (Conn& c : conns) {
        // One Reply per request, in request order, even when nothing arrived.
        out.push_back(split(c.got));
        if (c.fd >= 0) ::close(c.fd);
    }
    return out;
}

}  // namespace

// 200 connections each send only the start of a head and stall. 500 complete pings from another
// tab's key then go at once. With slow_sender at 50 ms the server is expected to cut the stalled
// ones, so every ping gets its own answer.
TEST_F(Mcp, SlowSendersDoNotStarveOtherTabs) {
    workers::ServerLimits limits;
    limits.slow_sender = 50ms;  // a local client sends its request at once; these never finish
    start(limits);
    const std::string other = "fedcba9876543210fedcba9876543210fedcba9876543210";
    // The second key is remembered for tab 6, so the 500 requests come from a tab other than the
    // stalled ones' key.
    server->remember(other, 6);

    std::vector<int> slow;
    for (int i = 0; i < 200; ++i) {
        int fd = connect_to(server->port());
        ASSERT_GE(fd, 0);
        send_all(fd, "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        slow.push_back(fd);
    }
    std::vector<std::string> requests;
    for (int i = 0; i < 500; ++i) requests.push_back(post(other, R"({"id":)" + std::to_string(i) + R"(,"method":"ping"})"));
    std::vector<Reply> replies = all_at_once(server->port(), requests);
    int answered = 0;
    for (std::size_t i = 0; i < replies.size(); ++i)
        answered += replies[i].body == R"({"id":)" + std::to_string(i) + R"(,"jsonrpc":"2.0","result":{}})";
    EXPECT_EQ(answered, 500);
    for (int fd : slow) ::close(fd);
}

namespace {

// Local load: connections without a key, each sending one byte every half second and never a
// whole head, connecting again whenever the server cuts one off.
class SlowLoad {
public:
    // All count connections are opened in the constructor before the thread starts, so the load is
    // in place when the constructor returns.
    SlowLoad(std::uint16_t port, std::size_t count) : port_(port), fds_(count, -1) {
        for (int& fd : fds_) fd = connect_to(port_);
        thread_ = std::thread([this] { run(); });
    }
    // stop_ is set under the mutex and the thread is notified, so run's wait ends at once rather
    // than after up to 500 ms. The descriptors are closed only after the join, once the thread no
    // longer uses them.
    ~SlowLoad() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
        for (int fd : fds_)
            if (fd >= 0) ::close(fd);
    }
    // Atomic loads, since run() updates these on its own thread while the test reads them.
    std::size_t cut() const { return cut_; }
    std::size_t rounds() const { return rounds_; }

private:
    // wait_for returns false on each 500 ms timeout, which runs one round, and true once stop_ is
    // set. mutex_ is held through a round and released only while waiting.
    void run() {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, 500ms, [&] { return stop_; })) {
            for (int& fd : fds_) {
                pollfd p{fd, POLLIN, 0};
                char c;
                // A connection counts as closed if connecting failed or if it is readable and recv
                // gives 0 or an error. Otherwise it gets one more byte, and a send that fails also
                // counts as a cut. Every cut reconnects and adds to cut_.
                const bool closed = fd < 0 || (::poll(&p, 1, 0) > 0 && ::recv(fd, &c, 1, MSG_DONTWAIT) <= 0);
                if (closed || ::send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
                    if (fd >= 0) ::close(fd);
                    fd = connect_to(port_);
                    ++cut_;
                }
            }
            // Counted after a full pass over every descriptor, so rounds() >= 2 means each
            // connection has been visited twice.
            ++rounds_;
        }
    }
    std::uint16_t port_;
    std::vector<int> fds_;
    std::atomic<std::size_t> cut_ = 0, rounds_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace

// Two thousand slow connections without a key turn over fast enough that a request with a valid
// key is served at once; the bound below only catches a server that makes it wait its turn.
TEST_F(Mcp, ThousandsOfSlowConnectionsDelayNoRealRequest) {
    // Both ends of the 2000 slow connections live in this process, about 4000 descriptors, so the
    // soft limit is raised toward 8192, capped by the hard limit. The test is skipped when fewer
    // than 4096 are allowed.
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 8192);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
    if (files.rlim_cur < 4096) GTEST_SKIP() << "needs room for 4,096 descriptors";
    start();
    SlowLoad load(server->port(), 2000);
    // Under way: every slot taken, a backlog behind, the first slow ones cut and back in line.
    ASSERT_TRUE(testing_support::eventually([&] { return load.rounds() >= 2; }));
    std::vector<std::chrono::milliseconds> took;
    // Ten pings in a row, each checked for its own id and a time under 10 s. The times are then
    // sorted to print the fastest, slowest and median.
    for (int i = 0; i < 10; ++i) {
        auto begin = std::chrono::steady_clock::now();
        Reply r = rpc(R"({"id":)" + std::to_string(i) + R"(,"method":"ping"})");
        took.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin));
        EXPECT_EQ(r.body, R"({"id":)" + std::to_string(i) + R"(,"jsonrpc":"2.0","result":{}})") << r.raw;
        EXPECT_LT(took.back(), 10s);
    }
    std::sort(took.begin(), took.end());
    // With 10 samples, took.size() / 2 is index 5, the upper of the two middle values.
    std::cout << "served in " << took.front().count() << " to " << took.back().count() << " ms, median "
              << took[took.size() / 2].count() << " ms; " << load.cut() << " slow connections cut meanwhile\n";
}

// With max_calls_per_tab at 3, the FakeUi holds tab 5's calls and answers tab 6's. After three
// held calls, the fourth from tab 5 is refused at once, while tab 6 is still served.
TEST_F(Mcp, OneTabsWaitingCallsCannotTakeEveryConnection) {
    workers::ServerLimits limits;
    limits.max_calls_per_tab = 3;
    start(limits);
    const std::string other = "fedcba9876543210fedcba9876543210fedcba9876543210";
    server->remember(other, 6);
    // Tab 5's calls wait for the person (as start requests do); tab 6's are answered.
    FakeUi ui(*server, [](const workers::Call& call) -> std::optional<workers::Answer> {
        if (call.tab == 5) return std::nullopt;
        return workers::Answer(json{{"sent", true}});
    });
    std::string tool = R"({"id":1,"method":"tools/call","params":{"name":"start_worker"}})";
    std::vector<std::thread> waiting;
    // These threads block in rpc() until the server is reset at the end of the test.
    for (int i = 0; i < 3; ++i) waiting.emplace_back([&] { rpc(tool); });
    // The fourth call goes only after all three have reached the UI, so the tab's count is full
    // when it arrives.
    ASSERT_TRUE(testing_support::eventually([&] { return ui.seen().size() == 3; }));

    Reply fourth = rpc(tool);
    // The refusal is an isError tool result with status 200, not an HTTP error status.
    EXPECT_EQ(fourth.status, 200);
    json refused = json::parse(fourth.body)["result"];
    EXPECT_EQ(refused["isError"], true);
    EXPECT_EQ(refused["content"][0]["text"],
              "Too many of this agent's calls are waiting for Quillmesh already; wait for their answers.");
    Reply theirs = call(post(other, tool));
    EXPECT_EQ(json::parse(theirs.body)["result"]["structuredContent"], (json{{"sent", true}}));

    // ui.stop() comes before reset because the FakeUi thread calls the server. The reset then ends
    // the three waiting calls so their threads can be joined.
    ui.stop();
    server.reset();  // the waiting calls end
    for (auto& t : waiting) t.join();
}

TEST_F(Mcp, ManyClientsAtOnceAreAllServed) {
    start();
    std::vector<std::thread> clients;
    // Counted only when a reply carries its own request's id, so replies crossed between
    // connections do not count.
    std::atomic<int> ok = 0;
    for (int i = 0; i < 48; ++i)
        clients.emplace_back([&, i] {
            Reply r = rpc(R"({"id":)" + std::to_string(i) + R"(,"method":"ping"})");
            if (r.body == R"({"id":)" + std::to_string(i) + R"(,"jsonrpc":"2.0","result":{}})") ++ok;
        });
    for (auto& t : clients) t.join();
    EXPECT_EQ(ok, 48);
}

// One call held by the UI and one idle connection: stopping the server must take under 2 s, the
// idle connection must close with nothing sent, and the waiting client gets either nothing or the
// timeout text.
TEST_F(Mcp, StoppingTheServerEndsWaitingCallsAndIdleConnections) {
    start();
    FakeUi ui(*server, [](const workers::Call&) { return std::nullopt; });
    int idle = connect_to(server->port());
    Reply waiting;
    std::thread client([&] { waiting = rpc(R"({"id":1,"method":"tools/call","params":{"name":"stop_worker"}})"); });
    // Reset only once the call has reached the UI, so it is a waiting call and not a request still
    // being read.
    ASSERT_TRUE(testing_support::eventually([&] { return !ui.seen().empty(); }));
    auto begin = std::chrono::steady_clock::now();
    ui.stop();
    server.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
    client.join();
    // An empty reply is also accepted: the server may close without answering.
    if (!waiting.raw.empty()) {
        EXPECT_NE(waiting.body.find("No answer from Quillmesh in time."), std::string::npos);
    }
    EXPECT_TRUE(read_all(idle, 2s).empty());
    ::close(idle);
}

TEST_F(Mcp, TheKeyInATabsFileWorksUntilTheTabIsForgotten) {
    start();
    // Both calls write for tab 21 into the same folder. The key used below is read from the second
    // file.
    auto folder = home.data() / "mcp";
    auto first = workers::config_for(*server, 21, folder);
    auto file = workers::config_for(*server, 21, folder);  // a restart of the same tab
    ASSERT_TRUE(first && file);
    // The file names the server's URL with its live port and an Authorization header, which is
    // sent exactly as written.
    json config = json::parse(testing_support::read_file(*file))["mcpServers"]["quillmesh"];
    EXPECT_EQ(config["url"], "http://127.0.0.1:" + std::to_string(server->port()) + "/mcp");
    std::string header = "Authorization: " + config["headers"]["Authorization"].get<std::string>() + "\r\n";
    std::string ping = R"({"id":1,"method":"ping"})";
    auto send = [&] { return call(request("POST", "/mcp", header, ping)).status; };

    EXPECT_EQ(send(), 200);
    // After forget(21) the same header gets 401, and the tab's file must be gone from disk.
    server->forget(21);
    EXPECT_EQ(send(), 401);
    EXPECT_FALSE(std::filesystem::exists(*file));  // no dead key stays on disk

    // Files of tabs still open go when the program ends: their keys die with it.
    auto open_tab = workers::config_for(*server, 22, folder);
    ASSERT_TRUE(open_tab && std::filesystem::exists(*open_tab));
    // Resetting the server must also remove the files of tabs it was never told to forget.
    server.reset();
    EXPECT_FALSE(std::filesystem::exists(*open_tab));
}

// A lead's agent that gives up on a call (its own time limit, the person interrupting it) either
// closes its connection or says so with notifications/cancelled naming the call's id; the call
// stops waiting, and the UI is woken to withdraw it. Another tab cannot cancel it.
TEST_F(Mcp, ACallerThatHangsUpOrCancelsStopsWaiting) {
    // hangup_check of 5 ms keeps the closed-connection case quick to notice. Each case leaves tab
    // 5's call with id 7 waiting, taken by the test itself with no FakeUi.
    workers::ServerLimits limits;
    limits.hangup_check = 5ms;
    start(limits);
    const std::string other_key(48, 'e');
    server->remember(other_key, 6);
    std::atomic<int> wakes = 0;
    // Counts every wake, including the one sent when the call first arrives.
    server->on_call([&] { ++wakes; });
    const std::string cancel_7 = R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":7}})";
    struct Case {
        const char* what;
        std::function<void(int& fd)> give_up;
        bool withdrawn;
    } cases[] = {
        {"closes its connection",
         [](int& fd) {
             ::close(fd);
             // Set to -1 so the close at the end of the loop skips it.
             fd = -1;
         },
         true},
        {"cancels the call", [&](int&) { EXPECT_EQ(rpc(cancel_7).status, 202); }, true},
        {"cancels another id", [&](int&) { rpc(R"({"method":"notifications/cancelled","params":{"requestId":8}})"); },
         false},
        {"another tab cancels it", [&](int&) { call(post(other_key, cancel_7)); }, false},
    };
    for (const auto& c : cases) {
        int fd = connect_to(server->port());
        ASSERT_GE(fd, 0);
        send_all(fd, post(kKey, R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"start_worker"}})"));
        std::vector<workers::Call> calls;
        // take_calls is polled until the call arrives. The Calls are kept in calls so their
        // replies can be checked after giving up.
        ASSERT_TRUE(testing_support::eventually([&] {
            for (auto& taken : server->take_calls()) calls.push_back(std::move(taken));
            return !calls.empty();
        })) << c.what;
        // Recorded after the call arrived, so a later rise can only come from the withdrawal.
        const int woken = wakes;
        c.give_up(fd);
        if (c.withdrawn) {
            // Withdrawn means no longer waited for, another wake, and a claim that fails, so a
            // late approval cannot reach anyone.
            EXPECT_TRUE(testing_support::eventually([&] { return !calls[0].reply.waited_for(); })) << c.what;
            EXPECT_TRUE(testing_support::eventually([&] { return wakes > woken; })) << c.what;
            EXPECT_FALSE(calls[0].reply.claim()) << c.what;
        } else {
            // Still waited for: a claim succeeds, and the answer sent reaches the caller's own
            // connection.
            EXPECT_TRUE(calls[0].reply.waited_for()) << c.what;
            ASSERT_TRUE(calls[0].reply.claim()) << c.what;  // the person allows it: the caller hears
            calls[0].reply.send(json{{"worker_id", 9}});
            EXPECT_NE(read_all(fd).find(R"("structuredContent":{"worker_id":9})"), std::string::npos) << c.what;
        }
        if (fd >= 0) ::close(fd);
    }
    // Cleared before wakes goes out of scope, since the callback refers to it.
    server->on_call(nullptr);
}

namespace {

// The thread of this process with the given name; 0 when there is none.
pid_t thread_named(const std::string& name) {
    // Each entry of /proc/self/task is named by a thread id. comm holds the thread's name, and
    // getline drops its newline. The first thread with a matching name is returned.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "comm");
        std::string comm;
        if (std::getline(in, comm) && comm == name) return pid_t(std::stoi(task.path().filename().string()));
    }
    return 0;
}

// The time limit of the wait the thread is blocked in, in ms (-1: none); nothing while it runs or
// waits in anything else. /proc gives the call's number, then its arguments.
std::optional<int> epoll_wait_limit(pid_t tid) {
    // The file's first field is the syscall number, then its arguments in hex. A running thread
    // shows "running", which fails the number read, so it gives nothing.
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = 0;
    std::string args[4];
    if (!(in >> number >> args[0] >> args[1] >> args[2] >> args[3])) return std::nullopt;
    if (number != SYS_epoll_wait && number != SYS_epoll_pwait) return std::nullopt;
    // The fourth argument of epoll_wait and epoll_pwait is the timeout. It is read as unsigned hex
    // and its low 32 bits are taken as an int, so a full-width all-ones value gives -1.
    return int(std::uint32_t(std::stoull(args[3], nullptr, 16)));
}

}  // namespace

// With nothing to do the accept thread sleeps without a time limit: the next connection wakes it
// and is served, and so does the server's stop.
TEST_F(Mcp, TheIdleServerSleepsUntilAConnectionOrItsStop) {
    // One ping first, so the accept thread exists and has served a connection before it is watched
    // going idle.
    start();
    const std::string ping = R"({"id":1,"method":"ping"})";
    ASSERT_EQ(rpc(ping).status, 200);
    const pid_t accepting = thread_named("workers-server");
    ASSERT_NE(accepting, 0);
    std::optional<int> limit;
    // Retried because a sample may catch the thread running or in another call. Only an epoll wait
    // gives a value.
    ASSERT_TRUE(testing_support::eventually([&] { return (limit = epoll_wait_limit(accepting)).has_value(); }));
    EXPECT_EQ(*limit, -1);
    // A second ping shows the wait with no time limit still wakes for a new connection.
    EXPECT_EQ(rpc(ping).status, 200);
    server.reset();  // returns once the thread has ended
    // The kernel lets the joiner go a moment before it takes the thread's entry out of /proc.
    EXPECT_TRUE(testing_support::eventually([] { return thread_named("workers-server") == 0; }));
}
