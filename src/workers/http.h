#pragma once
// The little HTTP/1.1 the workers server speaks: one request per connection, read against a
// deadline with caps on every part, and one response written back.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace workers {

using Deadline = std::chrono::steady_clock::time_point;

struct HttpLimits {
    std::size_t max_line = 8192;         // request line or one header line
    std::size_t max_head = 65536;        // request line and headers together
    std::size_t max_header_lines = 100;  // after the request line
    std::size_t max_body = 262144;       // 256 KiB; refused (413) before it is read
};

struct RequestHead {
    std::string method;
    std::string path;
    std::string authorization;
    std::optional<std::string> host;
    std::optional<std::string> origin;
    std::uint64_t content_length = 0;
};

// Reads one connection's bytes. Every read waits at most until the deadline; a head over a cap,
// or one that is not text, is refused with the status to answer it with.
class RequestReader {
public:
    RequestReader(int fd, Deadline deadline, const HttpLimits& limits)
        : fd_(fd), deadline_(deadline), limits_(limits) {}
    // Reads bytes that have arrived already: as a stream that ends after them or, when more may
    // come, as one still open (a line cut off at the end is then not read yet).
    RequestReader(std::string_view bytes, const HttpLimits& limits, bool more_may_come = false)
        : fd_(-1), limits_(limits), buffer_(bytes), ended_(!more_may_come) {}

    // The request line and headers; none when a line cannot be read (time out, error) or the head
    // is refused (see refusal()). A stream that ends early ends the head: what was read counts.
    std::optional<RequestHead> read_head();
    // Exactly `count` bytes following the head; none when they do not all arrive in time.
    std::optional<std::string> read_body(std::size_t count);
    // Reads from now on wait until this time.
    void set_deadline(Deadline deadline) { deadline_ = deadline; }
    // Why read_head gave none: 0 when the connection is just closed, else the status to answer:
    // 400 for bytes that are not UTF-8 text or a head that names its host twice, 414 for a request
    // line over the cap, 431 for a header line, the whole head or the number of header lines
    // over theirs.
    int refusal() const { return refusal_; }
    // The body that goes with the refusal: {"error":"<what was wrong>"}.
    std::string refusal_body() const;

private:
    bool fill();
    std::optional<std::string> read_line(bool request_line);
    void refuse(int status, std::string_view why) {
        refusal_ = status;
        refusal_why_ = why;
    }

    int fd_;
    Deadline deadline_{};
    HttpLimits limits_;
    std::string buffer_;
    std::size_t start_ = 0;
    std::size_t head_bytes_ = 0;
    bool ended_ = false;
    int refusal_ = 0;
    std::string_view refusal_why_;
};

// Whether the bytes that have arrived so far settle the head, more of them or not: it is whole,
// or it is refused already.
bool head_settled(std::string_view arrived, const HttpLimits& limits);

struct Request {
    RequestHead head;
    std::string body;
};

// One whole request from its bytes, read as a connection's would be: the request, or the status
// it is refused with (0: closed without a response; 413: a body over the cap; else as
// RequestReader::refusal).
std::variant<Request, int> parse_request(std::string_view bytes, const HttpLimits& limits = {});

// "Content-Length" as an unsigned decimal with an optional "+"; anything else gives 0.
std::uint64_t parse_content_length(std::string_view value);

// Writes the head, then the body (only when the head went out). False when a write fails or
// the deadline passes. Never raises SIGPIPE.
bool respond(int fd, int status, std::string_view body, Deadline deadline);

// Lets the response survive the close that follows: stops sending, then reads and drops what the
// client still sends, for a short while. The caller closes the socket.
void finish_sending(int fd, Deadline deadline);

}  // namespace workers
