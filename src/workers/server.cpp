#include "workers/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <algorithm>
#include <functional>
#include <limits>
#include <set>

#include "workers/rpc.h"

namespace workers {

struct Server::Shared {
    ServerLimits limits;

    mutable std::mutex keys_mutex;
    std::map<std::string, std::uint64_t> keys;
    std::map<std::uint64_t, std::filesystem::path> files;  // under keys_mutex

    std::mutex calls_mutex;
    std::deque<Call> calls;
    bool calls_closed = false;
    std::function<void()> on_call;  // under calls_mutex

    std::atomic<bool> stopping = false;
    int stop_fd = -1;  // readable once the accept thread is to stop
    std::mutex conn_mutex;
    std::condition_variable conn_done;
    std::set<int> open_fds;
    std::map<std::uint64_t, std::size_t> calls_of_tab;              // waiting for the UI
    struct Waiting {
        std::uint64_t tab;
        nlohmann::json request_id;
    };
    std::map<ReplyReceiver*, Waiting> waiting;

    // Wakes the UI thread: a call arrived, or one stopped waiting unanswered.
    void wake() {
        std::lock_guard lock(calls_mutex);
        if (on_call) on_call();
    }
};

namespace {

using Clock = std::chrono::steady_clock;

// How soon a newcomer that could not be accepted (no descriptor, no memory) is tried again.
constexpr auto kAcceptAgain = std::chrono::milliseconds(100);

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
// An opaque origin ("null": a sandboxed frame, a page from a file) is a page all the same.
bool from_loopback(const RequestHead& head) {
    if (head.host && !loopback_authority(*head.host)) return false;
    if (head.origin) {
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

// Whether the client has closed or reset its connection. It sent its whole request and waits for
// the answer; an end of its stream means it gave up (an agent never half-closes while it waits).
bool caller_left(int fd) {
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    if (p.revents & (POLLHUP | POLLERR | POLLRDHUP)) return true;
    char byte = 0;
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

Handover hand_over(Call&& call, Server::Shared& shared, int fd) {
    const std::uint64_t tab = call.tab;
    nlohmann::json request_id = call.request_id;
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
        shared.waiting[&receiver] = {tab, std::move(request_id)};
    }
    Handover out;
    out.answer = receiver.wait_for(shared.limits.answer_time, [fd] { return caller_left(fd); },
                                   shared.limits.hangup_check);
    {
        std::lock_guard lock(shared.conn_mutex);
        shared.waiting.erase(&receiver);
    }
    release();
    // A request that waits for the person (a new worker) is withdrawn from the dialog.
    if (!out.answer && !shared.stopping) shared.wake();
    return out;
}

// The tab's agent gave up on one of its calls (its own time limit ran out, or the person
// interrupted it): the call stops waiting, so that nothing is done for it any more.
void withdraw(std::uint64_t tab, const nlohmann::json& request_id, Server::Shared& shared) {
    std::lock_guard lock(shared.conn_mutex);
    for (auto& [receiver, waiting] : shared.waiting)
        if (waiting.tab == tab && waiting.request_id == request_id) receiver->withdraw();
}

void serve(int fd, Server::Shared& shared) {
    const ServerLimits& limits = shared.limits;
    const auto accepted = Clock::now();
    RequestReader reader(fd, accepted + std::min(limits.head_time, limits.request_time), limits.http);
    auto head = reader.read_head();
    // The body has what is left of the request's time.
    reader.set_deadline(accepted + limits.request_time);
    auto reply = [&](const Response& response) {
        Deadline deadline = Clock::now() + limits.request_time;
        if (respond(fd, response.status, response.body, deadline)) finish_sending(fd, deadline);
    };
    if (!head) {
        if (reader.refusal()) reply({reader.refusal(), reader.refusal_body()});
        return;  // else closed without a response
    }
    if (!from_loopback(*head)) return reply({403, "{}"});
    if (head->path != "/mcp") return reply({404, "{}"});
    auto caller = caller_of(*head, shared);
    if (!caller) return reply({401, R"({"error":"unknown key"})"});
    if (head->method != "POST") return reply({405, "{}"});
    if (head->content_length > limits.http.max_body) return reply({413, "{}"});
    auto body = reader.read_body(std::size_t(head->content_length));
    if (!body) return;

    reply(answer_body(
        *body, *caller, [&](Call&& call) { return hand_over(std::move(call), shared, fd); },
        [&](const nlohmann::json& request_id) { withdraw(*caller, request_id, shared); }));
}

// Connections whose head is still arriving, watched all at once on the accept thread: a slow
// sender costs a descriptor, not a thread, so thousands of them turn over fast. A connection goes
// to a thread of its own once its head is in (it is only peeked at here: the thread reads it).
class HeadWatch {
public:
    HeadWatch(int listener, Server::Shared& shared) : listener_(listener), shared_(shared) {
        // Newcomers are taken until none is left, which must not wait for the next.
        ::fcntl(listener_, F_SETFL, ::fcntl(listener_, F_GETFL) | O_NONBLOCK);
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        epoll_event e{};
        e.events = EPOLLIN | EPOLLET;
        e.data.fd = listener_;
        if (epoll_ >= 0) ::epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &e);
        epoll_event stop{};
        stop.events = EPOLLIN;
        stop.data.fd = shared_.stop_fd;
        if (epoll_ >= 0 && shared_.stop_fd >= 0) ::epoll_ctl(epoll_, EPOLL_CTL_ADD, shared_.stop_fd, &stop);
    }
    ~HeadWatch() {
        for (const auto& [fd, since] : pending_) ::close(fd);
        if (epoll_ >= 0) ::close(epoll_);
    }
    HeadWatch(const HeadWatch&) = delete;
    HeadWatch& operator=(const HeadWatch&) = delete;

    void run(const std::shared_ptr<Server::Shared>& shared) {
        if (epoll_ < 0) return;
        const ServerLimits& limits = shared_.limits;
        epoll_event events[256];
        while (!shared_.stopping) {
            int n = ::epoll_wait(epoll_, events, 256, wait_ms());
            if (shared_.stopping) return;
            for (int i = 0; i < n; ++i) {
                const int fd = events[i].data.fd;
                if (fd == listener_)
                    backlog_ = true;
                else if (pending_.count(fd))
                    look(fd, events[i].events, shared);
            }
            // A head that has not come within its time never will.
            const auto now = Clock::now();
            std::erase_if(pending_, [&](const auto& entry) {
                if (now < entry.second + std::min(limits.head_time, limits.request_time)) return false;
                ::close(entry.first);
                return true;
            });
            accept_waiting();
        }
    }

private:
    // Until the next head's time is up, or a slot may be given up for a newcomer; with no head
    // arriving and nobody left in the backlog, until a newcomer or the stop (-1).
    int wait_ms() const {
        const ServerLimits& limits = shared_.limits;
        const auto now = Clock::now();
        auto until = Clock::time_point::max();
        // A newcomer the last accept could not take is tried again shortly: its edge has passed.
        if (backlog_) until = now + kAcceptAgain;
        for (const auto& [fd, since] : pending_)
            until = std::min(until, since + std::min(limits.head_time, limits.request_time));
        if (backlog_ && !pending_.empty()) until = std::min(until, oldest()->second + limits.slow_sender);
        if (until == Clock::time_point::max()) return -1;
        auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        return int(std::clamp<long long>(left, 0, std::numeric_limits<int>::max()));
    }
    std::map<int, Clock::time_point>::const_iterator oldest() const {
        return std::min_element(pending_.begin(), pending_.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; });
    }
    void drop(std::map<int, Clock::time_point>::const_iterator it) {
        ::close(it->first);
        pending_.erase(it);
    }

    // Takes newcomers from the backlog. At the cap, the connection that has been sending its head
    // longest gives way to one, once it has taken longer than a local client ever needs.
    void accept_waiting() {
        const ServerLimits& limits = shared_.limits;
        while (backlog_ && !shared_.stopping) {
            if (pending_.size() >= limits.max_reading) {
                if (pending_.empty() || Clock::now() < oldest()->second + limits.slow_sender) return;
                drop(oldest());
            }
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                // Out of descriptors: the slowest one makes room; else try again shortly.
                if ((errno == EMFILE || errno == ENFILE) && !pending_.empty()) {
                    drop(oldest());
                    continue;
                }
                if (errno == EAGAIN || errno == EWOULDBLOCK) backlog_ = false;
                return;
            }
            epoll_event e{};
            e.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
            e.data.fd = fd;
            if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e) != 0) {
                ::close(fd);
                continue;
            }
            pending_[fd] = Clock::now();
        }
    }

    // New bytes (or the end) on a connection: once its head is whole or refused, or the caps are
    // reached, or the client has stopped sending, it goes to a thread, which reads and answers it.
    void look(int fd, std::uint32_t events, const std::shared_ptr<Server::Shared>& shared) {
        const HttpLimits& http = shared_.limits.http;
        const std::size_t cap = http.max_head + http.max_line;
        if (peek_.size() < cap) peek_.resize(cap);
        ssize_t n = ::recv(fd, peek_.data(), cap, MSG_PEEK | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        auto it = pending_.find(fd);
        if (n <= 0) return drop(it);  // gone without a request
        const bool ended = events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR);
        const std::string_view arrived(peek_.data(), std::size_t(n));
        if (!head_settled(arrived, http) && arrived.size() < cap && !ended) return;
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        pending_.erase(it);
        {
            std::lock_guard lock(shared_.conn_mutex);
            if (shared_.stopping) {
                ::close(fd);
                return;
            }
            shared_.open_fds.insert(fd);
        }
        try {
            std::thread(handle, fd, shared).detach();
        } catch (...) {
            std::lock_guard lock(shared_.conn_mutex);
            shared_.open_fds.erase(fd);
            ::close(fd);
        }
    }

    int listener_;
    Server::Shared& shared_;
    int epoll_ = -1;
    bool backlog_ = true;  // newcomers may be waiting to be accepted
    std::map<int, Clock::time_point> pending_;  // connection → since
    std::vector<char> peek_;
};

void accept_loop(int listener, std::shared_ptr<Server::Shared> shared) {
    pthread_setname_np(pthread_self(), "workers-server");
    HeadWatch(listener, *shared).run(shared);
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
    server->shared_->stop_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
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
        std::lock_guard lock(shared.keys_mutex);
        std::error_code ec;
        for (const auto& entry : shared.files) std::filesystem::remove(entry.second, ec);
        shared.files.clear();
    }
    {
        std::lock_guard lock(shared.conn_mutex);
        shared.stopping = true;
        shared.conn_done.notify_all();
    }
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);  // newcomers are refused from here on
    if (shared.stop_fd >= 0) {
        const std::uint64_t one = 1;
        ssize_t ignored = ::write(shared.stop_fd, &one, sizeof one);  // wakes the accept thread
        (void)ignored;
    }
    if (accept_.joinable()) accept_.join();
    if (listener_ >= 0) ::close(listener_);
    if (shared.stop_fd >= 0) ::close(shared.stop_fd);
    {
        std::lock_guard lock(shared.calls_mutex);
        shared.calls_closed = true;
        shared.calls.clear();  // their callers hear that no answer comes
    }
    std::unique_lock lock(shared.conn_mutex);
    for (int fd : shared.open_fds) ::shutdown(fd, SHUT_RDWR);
    for (auto& entry : shared.waiting) entry.first->cancel();
    // The threads hold the shared state themselves; the wait only keeps them from outliving
    // the program's orderly end.
    shared.conn_done.wait_for(lock, std::chrono::seconds(5), [&] { return shared.open_fds.empty(); });
}

void Server::forget(std::uint64_t tab) {
    std::filesystem::path file;
    {
        std::lock_guard lock(shared_->keys_mutex);
        std::erase_if(shared_->keys, [tab](const auto& entry) { return entry.second == tab; });
        if (auto it = shared_->files.find(tab); it != shared_->files.end()) {
            file = std::move(it->second);
            shared_->files.erase(it);
        }
    }
    std::error_code ec;
    if (!file.empty()) std::filesystem::remove(file, ec);
}

std::chrono::milliseconds Server::answer_time() const { return shared_->limits.answer_time; }

void Server::keep_file(std::uint64_t tab, const std::filesystem::path& file) {
    std::lock_guard lock(shared_->keys_mutex);
    shared_->files[tab] = file;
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
