// The request reader on bytes held in memory: what a connection's bytes give.
#include "workers/http.h"

#include <gtest/gtest.h>

namespace workers {
namespace {

TEST(ParseRequest, GivesTheRequestOrTheRefusal) {
    const std::string ping = R"({"id":1,"method":"ping"})";
    const std::string length = "Content-Length: " + std::to_string(ping.size()) + "\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        int refusal;  // -1: a request
    } cases[] = {
        {"whole", "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer k\r\n" + length + "\r\n" + ping, -1},
        {"ended inside the head: what came counts", "POST /mcp HTTP/1.1\r\nAuthorization: Bearer k", -1},
        {"body short", "POST /mcp HTTP/1.1\r\n" + length + "\r\n{}", 0},
        {"body over the cap", "POST /mcp HTTP/1.1\r\nContent-Length: 262145\r\n\r\n", 413},
        {"two hosts", "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nhost: evil.example\r\n\r\n", 400},
        {"line over the cap", std::string(9000, 'a') + "\r\n\r\n", 0},
        {"not UTF-8", "POST /mcp HTTP/1.1\r\nX: \xc3\x28\r\n\r\n", 0},
    };
    for (const auto& c : cases) {
        auto parsed = parse_request(c.bytes);
        if (c.refusal < 0) {
            ASSERT_TRUE(std::holds_alternative<Request>(parsed)) << c.what;
            EXPECT_EQ(std::get<Request>(parsed).head.path, "/mcp") << c.what;
        } else {
            ASSERT_TRUE(std::holds_alternative<int>(parsed)) << c.what;
            EXPECT_EQ(std::get<int>(parsed), c.refusal) << c.what;
        }
    }
    auto whole = std::get<Request>(parse_request(cases[0].bytes));
    EXPECT_EQ(whole.head.authorization, "Bearer k");
    EXPECT_EQ(whole.head.host, "127.0.0.1");
    EXPECT_EQ(whole.body, ping);
}

}  // namespace
}  // namespace workers
