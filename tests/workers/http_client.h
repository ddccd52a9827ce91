#pragma once
// A raw HTTP client over 127.0.0.1 for the workers server's tests: sends exact bytes, reads
// until the server closes, and splits what came back.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace workers_test {

struct Reply {
    std::string raw;  // empty: closed without a response
    int status = 0;
    std::string head;
    std::string body;
    bool reset = false;  // the server reset the connection instead of closing it
};

inline int connect_to(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline bool send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// Everything until the server closes (a reset ends it too); gives up after `limit`, which only
// stops a hung test.
inline std::string read_all(int fd, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto end = std::chrono::steady_clock::now() + limit;
    std::string out;
    char buf[65536];
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) break;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, std::size_t(n));
    }
    return out;
}

inline Reply split(std::string raw) {
    Reply r;
    r.raw = std::move(raw);
    auto end = r.raw.find("\r\n\r\n");
    if (r.raw.starts_with("HTTP/1.1 ") && r.raw.size() >= 12) r.status = std::stoi(r.raw.substr(9, 3));
    if (end != std::string::npos) {
        r.head = r.raw.substr(0, end + 2);
        r.body = r.raw.substr(end + 4);
    }
    return r;
}

// Sends the bytes (and no more) while reading what comes back, as a client that keeps reading
// does: the server may answer before it has taken them all. Reads until the server closes;
// gives up after `limit`, which only stops a hung test.
inline Reply exchange(std::uint16_t port, std::string_view request,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    int fd = connect_to(port);
    if (fd < 0) return {};
    auto end = std::chrono::steady_clock::now() + limit;
    std::string got;
    bool reset = false;
    char buf[65536];
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, short(POLLIN | (request.empty() ? 0 : POLLOUT)), 0};
        if (::poll(&p, 1, int(left.count())) <= 0) break;
        if ((p.revents & POLLOUT) && !request.empty()) {
            ssize_t n = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                request.remove_prefix(std::size_t(n));
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                reset = errno == ECONNRESET || errno == EPIPE;
                request = {};
            }
        }
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            got.append(buf, std::size_t(n));
        } else if (n == 0) {
            break;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            reset = reset || errno == ECONNRESET;
            break;
        }
    }
    ::close(fd);
    Reply r = split(std::move(got));
    r.reset = reset;
    return r;
}

inline std::string request(std::string_view method, std::string_view path, std::string_view headers,
                           std::string_view body) {
    std::string out = std::string(method) + " " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    out += headers;
    if (!body.empty()) out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += "\r\n";
    out += body;
    return out;
}

inline std::string post(std::string_view key, std::string_view body) {
    return request("POST", "/mcp", "Authorization: Bearer " + std::string(key) + "\r\n", body);
}

}  // namespace workers_test
