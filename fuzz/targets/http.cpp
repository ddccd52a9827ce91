#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "targets.h"
#include "workers/http.h"

namespace fuzz {

// The bytes arrive on a local socket whose sending side then closes, as a client that sent
// them and stopped would.
void http(std::string_view data) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = send(fds[1], data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // more than the socket holds: the rest is never sent
        sent += size_t(n);
    }
    shutdown(fds[1], SHUT_WR);
    workers::HttpLimits limits;
    workers::RequestReader reader(fds[0], std::chrono::steady_clock::now() + std::chrono::seconds(1), limits);
    if (auto head = reader.read_head(); head && head->content_length <= limits.max_body)
        (void)reader.read_body(std::size_t(head->content_length));
    (void)workers::parse_content_length(data);

    // Bytes that settle the head settle it the same way however the stream goes on.
    workers::RequestReader open(data, limits, true), ended(data, limits);
    auto open_head = open.read_head();
    auto ended_head = ended.read_head();
    if ((open_head || open.refusal()) && (bool(open_head) != bool(ended_head) || open.refusal() != ended.refusal()))
        __builtin_trap();
    close(fds[0]);
    close(fds[1]);
}

}  // namespace fuzz
