// The request reader on bytes held in memory: what a connection's bytes give.
#include "workers/http.h"

#include <gtest/gtest.h>

namespace workers {
namespace {

// Builds count header lines named X-0, X-1 and so on, each with value_size copies of 'v'. With
// count 70 and value_size 1000 the lines come to over 70,000 bytes. With value_size 1, 100 or 101
// lines stay small. So the cases below tell the byte cap on the head apart from the cap on the
// number of header lines.
std::string many_headers(int count, std::size_t value_size) {
    std::string out;
    for (int i = 0; i < count; ++i) out += "X-" + std::to_string(i) + ": " + std::string(value_size, 'v') + "\r\n";
    return out;
}

// Each case is the bytes of a connection plus -1 for a parsed Request or the int that
// parse_request gives as its refusal. The variant's kind is asserted before its value is read, so
// a wrong kind fails with the case's name instead of throwing from std::get.
TEST(ParseRequest, GivesTheRequestOrTheRefusal) {
    const std::string ping = R"({"id":1,"method":"ping"})";
    // Computed from ping so the "whole" body is exactly Content-Length bytes. "body short" reuses
    // it with a two-byte body, which gives the refusal 0 rather than an HTTP status.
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
        {"request line over the cap", std::string(9000, 'a') + "\r\n\r\n", 414},
        {"header line over the cap", "POST /mcp HTTP/1.1\r\nX: " + std::string(9000, 'a') + "\r\n\r\n", 431},
        {"head over the cap", "POST /mcp HTTP/1.1\r\n" + many_headers(70, 1000) + "\r\n", 431},
        {"100 header lines", "POST /mcp HTTP/1.1\r\n" + many_headers(100, 1) + "\r\n", -1},
        {"101 header lines", "POST /mcp HTTP/1.1\r\n" + many_headers(101, 1) + "\r\n", 431},
        {"header not UTF-8", "POST /mcp HTTP/1.1\r\nX: \xc3\x28\r\n\r\n", 400},
        {"request line not UTF-8, cut by the end", "POST /\xff", 400},
    };
    for (const auto& c : cases) {
        auto parsed = parse_request(c.bytes);
        // Every accepted case carries the same request line, so checking the path shows the line
        // was split correctly even when the head was cut short.
        if (c.refusal < 0) {
            ASSERT_TRUE(std::holds_alternative<Request>(parsed)) << c.what;
            EXPECT_EQ(std::get<Request>(parsed).head.path, "/mcp") << c.what;
        } else {
            ASSERT_TRUE(std::holds_alternative<int>(parsed)) << c.what;
            EXPECT_EQ(std::get<int>(parsed), c.refusal) << c.what;
        }
    }
    // cases[0] is parsed again to check what the loop does not: header values come back without
    // their names, and the body is exactly the Content-Length bytes after the blank line.
    auto whole = std::get<Request>(parse_request(cases[0].bytes));
    EXPECT_EQ(whole.head.authorization, "Bearer k");
    EXPECT_EQ(whole.head.host, "127.0.0.1");
    EXPECT_EQ(whole.body, ping);
}

// The server hands a connection on once what has arrived settles its head: then more bytes
// could not change the answer, and waiting for them would only keep a refusal back.
TEST(HeadSettled, WhenTheHeadIsWholeOrAlreadyRefused) {
    // settled is what head_settled must return for the bytes arrived so far, checked under default
    // HttpLimits.
    struct Case {
        const char* what;
        std::string arrived;
        bool settled;
    } cases[] = {
        {"nothing yet", "", false},
        {"inside the request line", "POST /mc", false},
        {"inside the headers", "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n", false},
        {"whole", "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", true},
        {"whole, the body still coming", "POST /mcp HTTP/1.1\r\nContent-Length: 9\r\n\r\n{\"i", true},
        {"a blank line of other white space ends it", "POST /mcp HTTP/1.1\r\n\t \r\n", true},
        {"a cut line already over the cap", "POST /mcp HTTP/1.1\r\nX: " + std::string(9000, 'a'), true},
        {"a whole line that is not UTF-8", "\x8f\xff\x01\n", true},
        {"a cut line that is not UTF-8 yet may end well", "POST /\xe2\x82", false},
        {"one header line too many", "POST /mcp HTTP/1.1\r\n" + many_headers(101, 1), true},
        {"two hosts", "POST /mcp HTTP/1.1\r\nHost: a\r\nHost: b\r\n", true},
    };
    // The default limits are those behind the parse cases above, so a 9000-byte line or 101 header
    // lines settle the head before it ends. A cut line whose last bytes could still begin valid
    // UTF-8 does not settle it yet.
    for (const auto& c : cases) EXPECT_EQ(head_settled(c.arrived, HttpLimits{}), c.settled) << c.what;
}

}  // namespace
}  // namespace workers
