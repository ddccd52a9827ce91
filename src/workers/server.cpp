#include "workers/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <algorithm>
#include <functional>
#include <set>

#include "workers/rpc.h"

namespace workers {

struct Server::Shared {
    ServerLimits limits;

    mutable std::mutex keys_mutex;
    std::map<std::string, std::uint64_t> keys;

    std::mutex calls_mutex;
    std::deque<Call> calls;
    bool calls_closed = false;
    std::function<void()> on_call;  // under calls_mutex

    std::atomic<bool> stopping = false;
    std::mutex conn_mutex;
    std::condition_variable conn_done;
    std::set<int> open_fds;
    std::map<int, std::chrono::steady_clock::time_point> reading;  // request still arriving, since
    std::map<std::uint64_t, std::size_t> calls_of_tab;              // waiting for the UI
    std::set<ReplyReceiver*> waiting;
};

namespace {

using Clock = std::chrono::steady_clock;

bool equal_in_constant_time(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;  // every key has the same length
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// "127.0.0.1", "localhost" or "[::1]", with an optional decimal port.
bool loopback_authority(std::string_view authority) {
    std::string_view host = authority, port;
    if (authority.starts_with('[')) {
        auto close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = authority.substr(0, close + 1);
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            port = rest.substr(1);
            if (port.empty()) return false;
        }
    } else if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        if (port.empty()) return false;
    }
    for (char c : port)
        if (c < '0' || c > '9') return false;
    return host == "127.0.0.1" || host == "[::1]" || ascii_iequal(host, "localhost");
}

// A web page that rebinds its own name to 127.0.0.1 still sends its name as Host, and a browser
// adds its page's Origin; local clients such as the agent send the loopback address or nothing.
// An opaque origin ("null") names no site and passes: the access key still guards every call.
bool from_loopback(const RequestHead& head) {
    if (head.host && !loopback_authority(*head.host)) return false;
    if (head.origin && *head.origin != "null") {
        std::string_view origin = *head.origin;
        if (!origin.starts_with("http://") || !loopback_authority(origin.substr(7))) return false;
    }
    return true;
}

std::optional<std::uint64_t> tab_of_key(std::string_view key, const Server::Shared& shared) {
    std::lock_guard lock(shared.keys_mutex);
    bool found = false;
    std::uint64_t tab = 0;
    for (const auto& [known, owner] : shared.keys) {
        bool same = equal_in_constant_time(known, key);
        found |= same;
        if (same) tab = owner;
    }
    if (!found) return std::nullopt;
    return tab;
}

std::optional<std::uint64_t> caller_of(const RequestHead& head, const Server::Shared& shared) {
    constexpr std::string_view kScheme = "Bearer ";
    std::string_view auth = head.authorization;
    if (!auth.starts_with(kScheme) || auth.size() == kScheme.size()) return std::nullopt;
    return tab_of_key(auth.substr(kScheme.size()), shared);
}

// The connection's request has arrived (or was refused): its reading slot goes to the next.
void done_reading(int fd, Server::Shared& shared) {
    std::lock_guard lock(shared.conn_mutex);
    if (shared.reading.erase(fd)) shared.conn_done.notify_all();
}

Handover hand_over(Call&& call, Server::Shared& shared) {
    const std::uint64_t tab = call.tab;
    {
        std::lock_guard lock(shared.conn_mutex);
        if (shared.calls_of_tab[tab] >= shared.limits.max_calls_per_tab)
            return {.answer = Answer(std::string(
                        "Too many of this agent's calls are waiting for Quillmesh already; wait for their answers."))};
        ++shared.calls_of_tab[tab];
    }
    ReplyReceiver receiver;
    call.reply = receiver.sender();
    auto release = [&] {
        std::lock_guard lock(shared.conn_mutex);
        if (--shared.calls_of_tab[tab] == 0) shared.calls_of_tab.erase(tab);
    };
    {
        std::lock_guard lock(shared.calls_mutex);
        if (shared.calls_closed) {
            release();
            return {.closing = true, .answer = std::nullopt};
        }
        shared.calls.push_back(std::move(call));
        if (shared.on_call) shared.on_call();
    }
    {
        std::lock_guard lock(shared.conn_mutex);
        if (shared.stopping) receiver.cancel();
        shared.waiting.insert(&receiver);
    }
    Handover out;
    out.answer = receiver.wait_for(shared.limits.answer_time);
    {
        std::lock_guard lock(shared.conn_mutex);
        shared.waiting.erase(&receiver);
    }
    release();
    return out;
}

void serve(int fd, Server::Shared& shared) {
    const ServerLimits& limits = shared.limits;
    RequestReader reader(fd, Clock::now() + limits.request_time, limits.http);
    auto head = reader.read_head();
    auto reply = [&](const Response& response) {
        done_reading(fd, shared);
        Deadline deadline = Clock::now() + limits.request_time;
        if (respond(fd, response.status, response.body, deadline)) finish_sending(fd, deadline);
    };
    if (!head) {
        if (reader.refusal()) reply({reader.refusal(), "{}"});
        return;  // else closed without a response
    }
    if (!from_loopback(*head)) return reply({403, "{}"});
    if (head->path != "/mcp") return reply({404, "{}"});
    auto caller = caller_of(*head, shared);
    if (!caller) return reply({401, R"({"error":"unknown key"})"});
    if (head->method != "POST") return reply({405, "{}"});
    if (head->content_length > limits.http.max_body) return reply({413, "{}"});
    auto body = reader.read_body(std::size_t(head->content_length));
    done_reading(fd, shared);
    if (!body) return;

    reply(answer_body(*body, *caller, [&](Call&& call) { return hand_over(std::move(call), shared); }));
}

bool connection_waiting(int listener) {
    pollfd p{listener, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

// Waits for a reading slot. Newcomers stay in the listen backlog meanwhile; while one waits
// there, the connection that has been sending its request longest is cut off once it has taken
// longer than a local client ever needs.
bool wait_for_reading_slot(int listener, Server::Shared& shared) {
    const ServerLimits& limits = shared.limits;
    std::unique_lock lock(shared.conn_mutex);
    while (!shared.stopping && shared.reading.size() >= limits.max_reading) {
        auto oldest = std::min_element(shared.reading.begin(), shared.reading.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
        auto slow_at = oldest->second + limits.slow_sender;
        if (Clock::now() >= slow_at && connection_waiting(listener)) {
            // Its thread still closes it; the slot is free now.
            ::shutdown(oldest->first, SHUT_RDWR);
            shared.reading.erase(oldest);
            break;
        }
        auto until = std::min(std::max(slow_at, Clock::now()) + std::chrono::milliseconds(1),
                              Clock::now() + std::chrono::milliseconds(100));
        shared.conn_done.wait_until(lock, until);
    }
    return !shared.stopping;
}

void accept_loop(int listener, std::shared_ptr<Server::Shared> shared) {
    while (wait_for_reading_slot(listener, *shared)) {
        int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (shared->stopping) break;
            // Out of descriptors or memory: give the system a moment rather than spin.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        {
            std::lock_guard lock(shared->conn_mutex);
            if (shared->stopping) {
                ::close(fd);
                break;
            }
            shared->open_fds.insert(fd);
            shared->reading[fd] = Clock::now();
        }
        try {
            std::thread(handle, fd, shared).detach();
        } catch (...) {
            std::lock_guard lock(shared->conn_mutex);
            shared->open_fds.erase(fd);
            shared->reading.erase(fd);
            ::close(fd);
        }
    }
}

}  // namespace

void handle(int fd, const std::shared_ptr<Server::Shared>& shared) {
    try {
        serve(fd, *shared);
    } catch (...) {
        // Out of memory on one request: drop the connection, keep the server.
    }
    std::lock_guard lock(shared->conn_mutex);
    shared->open_fds.erase(fd);
    shared->reading.erase(fd);
    ::close(fd);
    shared->conn_done.notify_all();
}

Server::Server() : shared_(std::make_shared<Shared>()) {}

std::unique_ptr<Server> Server::start() { return start(ServerLimits{}); }

std::unique_ptr<Server> Server::start(const ServerLimits& limits) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return nullptr;
    }
    auto server = std::make_unique<Server>();
    server->shared_->limits = limits;
    server->listener_ = fd;
    server->port_ = ntohs(addr.sin_port);
    try {
        server->accept_ = std::thread(accept_loop, fd, server->shared_);
    } catch (...) {
        return nullptr;  // the destructor closes the listener
    }
    return server;
}

Server::~Server() {
    Shared& shared = *shared_;
    {
        std::lock_guard lock(shared.conn_mutex);
        shared.stopping = true;
        shared.conn_done.notify_all();  // wakes an accept thread waiting for a slot
    }
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);  // wakes the blocked accept
    if (accept_.joinable()) accept_.join();
    if (listener_ >= 0) ::close(listener_);
    {
        std::lock_guard lock(shared.calls_mutex);
        shared.calls_closed = true;
        shared.calls.clear();  // their callers hear that no answer comes
    }
    std::unique_lock lock(shared.conn_mutex);
    for (int fd : shared.open_fds) ::shutdown(fd, SHUT_RDWR);
    for (ReplyReceiver* receiver : shared.waiting) receiver->cancel();
    // The threads hold the shared state themselves; the wait only keeps them from outliving
    // the program's orderly end.
    shared.conn_done.wait_for(lock, std::chrono::seconds(5), [&] { return shared.open_fds.empty(); });
}

void Server::forget(std::uint64_t tab) {
    std::lock_guard lock(shared_->keys_mutex);
    std::erase_if(shared_->keys, [tab](const auto& entry) { return entry.second == tab; });
}

void Server::remember(const std::string& key, std::uint64_t tab) {
    std::lock_guard lock(shared_->keys_mutex);
    shared_->keys[key] = tab;
}

std::vector<std::string> Server::keys_of(std::uint64_t tab) const {
    std::lock_guard lock(shared_->keys_mutex);
    std::vector<std::string> out;
    for (const auto& [key, owner] : shared_->keys)
        if (owner == tab) out.push_back(key);
    return out;
}

std::optional<std::uint64_t> Server::tab_of(std::string_view key) const { return tab_of_key(key, *shared_); }

void Server::on_call(std::function<void()> arrived) {
    std::lock_guard lock(shared_->calls_mutex);
    shared_->on_call = std::move(arrived);
}

std::vector<Call> Server::take_calls() {
    std::lock_guard lock(shared_->calls_mutex);
    std::vector<Call> out(std::make_move_iterator(shared_->calls.begin()),
                          std::make_move_iterator(shared_->calls.end()));
    shared_->calls.clear();
    return out;
}

}  // namespace workers
