/*
 * Serves the minimal HTTP of the workers server. RequestReader keeps a buffer of arrived bytes,
 * with start_ marking what is consumed. read_line takes lines from it, calling fill for more,
 * while enforcing the line and head caps; read_head parses the head from those lines and read_body
 * takes the body after it. parse_request and head_settled run the same reader over bytes in
 * memory, so a request checked early is read exactly as the connection would read it. Every socket
 * wait goes through poll against one steady-clock deadline.
 */
#include "workers/http.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "utf8_text/utf8_text.h"

namespace workers {

namespace {

using Clock = std::chrono::steady_clock;

int millis_left(Deadline deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Clamped into 0 to 2^30 so it fits poll's int timeout; a deadline already passed gives 0.
    return int(std::clamp<long long>(left, 0, 1 << 30));
}

// Waits until the socket is ready for `events` or the deadline passes.
bool wait_ready(int fd, short events, Deadline deadline) {
    while (true) {
        int left = millis_left(deadline);
        // A passed deadline returns at once without polling. poll returning 0 is a time-out, and
        // EINTR polls again with the time recomputed.
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        return true;
    }
}

bool send_all(int fd, std::string_view bytes, Deadline deadline) {
    while (!bytes.empty()) {
        if (!wait_ready(fd, POLLOUT, deadline)) return false;
        // A non-blocking send after poll may write only part, so the loop sends the rest.
        // MSG_NOSIGNAL turns a closed peer into an error return.
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// Without building a copy: the server also asks this of every head while it is still arriving.
bool valid_utf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        std::uint64_t eight;
        // memcpy reads eight bytes without alignment concerns; when no high bit is set, all eight
        // are ASCII.
        if (pos + 8 <= text.size() && (std::memcpy(&eight, text.data() + pos, 8), !(eight & 0x8080808080808080u))) {
            pos += 8;  // plain ASCII, eight bytes at a time
            continue;
        }
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        // next yields U+FFFD for an invalid sequence, so a U+FFFD is accepted only when its bytes
        // are that character's own encoding.
        if (utf8_text::next(text, pos) == U'\uFFFD' && text.substr(start, pos - start) != "\xEF\xBF\xBD") return false;
    }
    return true;
}

// Stops at the first character that is not white space, where trimming would read the whole line.
bool blank(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();)
        if (!utf8_text::is_white_space(utf8_text::next(text, pos))) return false;
    return true;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 202:
            return "Accepted";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        case 431:
            return "Request Header Fields Too Large";
        // Any status not listed, 400 included, reads Bad Request.
        default:
            return "Bad Request";
    }
}

}  // namespace

bool RequestReader::fill() {
    if (ended_ || fd_ < 0) return false;
    // Consumed bytes are dropped first, which shifts every buffer offset; read_line allows for
    // this around its call.
    if (start_ > 0) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    char chunk[8192];
    while (true) {
        if (!wait_ready(fd_, POLLIN, deadline_)) return false;
        ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n < 0) return false;
        // End of stream counts as success with ended_ set, so the caller still reads what remains.
        if (n == 0) {
            ended_ = true;
            return true;
        }
        buffer_.append(chunk, std::size_t(n));
        return true;
    }
}

std::optional<std::string> RequestReader::read_line(bool request_line) {
    auto too_long = [&] {
        if (request_line)
            refuse(414, "request line too long");
        else
            refuse(431, "header line too long");
        return std::nullopt;
    };
    auto not_text = [&] {
        refuse(400, "request is not UTF-8 text");
        return std::nullopt;
    };
    // scanned is where the search for the line feed resumes, so bytes already searched are not
    // searched again.
    std::size_t scanned = start_;
    while (true) {
        std::size_t lf = buffer_.find('\n', scanned);
        if (lf != std::string::npos) {
            std::size_t length = lf + 1 - start_;
            if (length > limits_.max_line) return too_long();
            std::string line = buffer_.substr(start_, length);
            start_ = lf + 1;
            head_bytes_ += length;
            // head_bytes_ counts every line read, the request line included, across calls.
            if (head_bytes_ > limits_.max_head) {
                refuse(431, "header too large");
                return std::nullopt;
            }
            if (!valid_utf8(line)) return not_text();
            return line;
        }
        // Example: with max_line 8192, 8193 pending bytes with no line feed are refused at once,
        // without waiting for the rest.
        if (buffer_.size() - start_ > limits_.max_line) return too_long();
        if (ended_) {  // the stream ended: the rest, possibly nothing, is the last line
            std::string line = buffer_.substr(start_);
            start_ = buffer_.size();
            if (!valid_utf8(line)) return not_text();
            return line;
        }
        // Kept relative while fill may shift the buffer, then made absolute again.
        scanned = buffer_.size() - start_;
        if (!fill()) return std::nullopt;
        scanned += start_;
    }
}

std::optional<RequestHead> RequestReader::read_head() {
    auto first = read_line(true);
    if (!first) return std::nullopt;
    RequestHead head;
    auto words = utf8_text::split_white_space(*first);
    // A request line of fewer than two words is not refused here; the method or path just stays
    // empty.
    if (!words.empty()) head.method = std::string(words[0]);
    if (words.size() > 1) head.path = std::string(words[1]);

    for (std::size_t lines = 0;; ++lines) {
        auto line = read_line(false);
        if (!line) return std::nullopt;
        std::string_view text = *line;
        if (blank(text)) break;
        // The blank line is not counted: with the cap at 100, the 101st header line is refused.
        if (lines == limits_.max_header_lines) {
            refuse(431, "too many header lines");
            return std::nullopt;
        }
        auto colon = text.find(':');
        // A line with no colon is skipped, yet it still counts toward the caps.
        if (colon == std::string_view::npos) continue;
        std::string name(utf8_text::trim(text.substr(0, colon)));
        // Names are compared in ASCII lower case; a repeated header other than Host keeps its last
        // value.
        std::transform(name.begin(), name.end(), name.begin(), ascii_lower);
        auto value = [&] { return std::string(utf8_text::trim(text.substr(colon + 1))); };
        if (name == "authorization")
            head.authorization = value();
        else if (name == "content-length")
            head.content_length = parse_content_length(value());
        else if (name == "host") {
            // Two names for the server: which one a check reads must not be the client's choice.
            if (head.host) {
                refuse(400, "two Host headers");
                return std::nullopt;
            }
            head.host = value();
        }
        else if (name == "origin")
            head.origin = value();
    }
    return head;
}

std::string RequestReader::refusal_body() const { return "{\"error\":\"" + std::string(refusal_why_) + "\"}"; }

std::optional<std::string> RequestReader::read_body(std::size_t count) {
    while (buffer_.size() - start_ < count) {
        if (ended_ || !fill()) return std::nullopt;
    }
    std::string body = buffer_.substr(start_, count);
    start_ += count;
    return body;
}

std::variant<Request, int> parse_request(std::string_view bytes, const HttpLimits& limits) {
    RequestReader reader(bytes, limits);
    auto head = reader.read_head();
    if (!head) return reader.refusal();
    if (head->content_length > limits.max_body) return 413;
    auto body = reader.read_body(std::size_t(head->content_length));
    if (!body) return 0;
    return Request{std::move(*head), std::move(*body)};
}

bool head_settled(std::string_view arrived, const HttpLimits& limits) {
    // With more_may_come set, a trailing partial line stays unread, so a head still lacking its
    // blank line reads as unsettled.
    RequestReader reader(arrived, limits, true);
    return reader.read_head() || reader.refusal();
}

std::uint64_t parse_content_length(std::string_view value) {
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    // Examples: "+42" gives 42, "4x" and "" give 0, and twenty nines fail the overflow check below
    // and give 0.
    if (value.empty()) return 0;
    std::uint64_t n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return 0;
        std::uint64_t digit = std::uint64_t(c - '0');
        // Rejects before multiplying: n*10+digit stays within UINT64_MAX only while n is at most
        // (UINT64_MAX - digit) / 10.
        if (n > (UINT64_MAX - digit) / 10) return 0;
        n = n * 10 + digit;
    }
    return n;
}

bool respond(int fd, int status, std::string_view body, Deadline deadline) {
    // A 202 always goes out with an empty body, whatever body was passed.
    if (status == 202) body = {};
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
                       "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                       "\r\nConnection: close\r\n\r\n";
    if (!send_all(fd, head, deadline)) return false;
    return send_all(fd, body, deadline);
}

void finish_sending(int fd, Deadline deadline) {
    ::shutdown(fd, SHUT_WR);
    // An unread request body would turn the close into a reset that can destroy the response
    // before the client reads it; so take what is still coming, within bounds.
    Deadline drain_until = std::min(deadline, Clock::now() + std::chrono::milliseconds(500));
    // Draining stops at 1 MiB, at end of stream or an error, or after at most 500 ms, sooner if
    // the deadline comes first.
    std::size_t drained = 0;
    char chunk[8192];
    while (drained < (std::size_t(1) << 20) && wait_ready(fd, POLLIN, drain_until)) {
        ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) break;
        drained += std::size_t(n);
    }
}

}  // namespace workers
