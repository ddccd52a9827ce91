/*
 * Serves HTTPS on a kernel-chosen loopback port for tests. The constructor makes a one-day
 * self-signed EC certificate with the openssl command and loads it into a server context. It then
 * listens and starts a thread that takes connections one at a time. Each connection gets a TLS
 * handshake, a request read up to its headers, and an answer looked up by path in a table that
 * serve and remove change under the same mutex. The destructor sets stop_, which the loop sees
 * within one 20 ms poll, then joins it and frees the socket and context.
 */
#include "support/loopback_https.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <stdexcept>

#include "support/run_command.h"

namespace testing_support {

LoopbackHttps::LoopbackHttps(const std::filesystem::path& folder)
    : cert_(folder / "cert.pem"), key_(folder / "key.pem") {
    std::filesystem::create_directories(folder);
    auto made = run_command("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
                            " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                            key_.string() + "' -out '" + cert_.string() + "' 2>&1");
    if (made.exit_code != 0) throw std::runtime_error("openssl req: " + made.output);

    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx || SSL_CTX_use_certificate_file(ctx, cert_.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, key_.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("cannot load the test certificate");
    ctx_ = ctx;

    signal(SIGPIPE, SIG_IGN);  // a client that hangs up early must not end the test
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The zeroed port lets the kernel pick a free one, which getsockname reads back.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { loop(); });
}

LoopbackHttps::~LoopbackHttps() {
    stop_ = true;
    thread_.join();
    close(listener_);
    SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

std::string LoopbackHttps::origin() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

void LoopbackHttps::serve(const std::string& path, std::string body) {
    std::lock_guard lock(mutex_);
    files_[path] = std::move(body);
}

void LoopbackHttps::remove(const std::string& path) {
    std::lock_guard lock(mutex_);
    files_.erase(path);
}

void LoopbackHttps::loop() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // The 20 ms timeout bounds how long shutdown waits for the loop to notice stop_.
        if (poll(&p, 1, 20) <= 0) continue;
        int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Five-second send and receive limits keep a silent client from holding the only serving
        // thread.
        timeval limit{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        answer(fd);
        close(fd);
    }
}

void LoopbackHttps::answer(int fd) {
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
        std::string request;
        char buf[4096];
        // Reads until the blank line that ends the headers, or 64 KiB; any request body is left
        // unread.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            int n = SSL_read(ssl, buf, sizeof buf);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        // "GET /path HTTP/1.1"
        auto first = request.find(' '), second = request.find(' ', first + 1);
        // For "GET /a.zip HTTP/1.1" the path is "/a.zip"; a request with no space gives an empty
        // path and a 404.
        std::string path = first == std::string::npos ? "" : request.substr(first + 1, second - first - 1);
        std::string response;
        {
            std::lock_guard lock(mutex_);
            auto it = files_.find(path);
            std::string status = it == files_.end() ? "404 Not Found" : "200 OK";
            std::string body = it == files_.end() ? "not here" : it->second;
            response = "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                       "\r\nConnection: close\r\n\r\n" + body;
        }
        std::size_t sent = 0;
        while (sent < response.size()) {
            // Writes at most 1 MiB at a time because SSL_write takes an int length.
            int n = SSL_write(ssl, response.data() + sent, static_cast<int>(std::min<std::size_t>(response.size() - sent, 1 << 20)));
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
}

}  // namespace testing_support
