#include "instance/instance.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>

#include "safe_file/durable_file.h"

namespace instance {

namespace {

constexpr auto kStep = std::chrono::milliseconds(50);
constexpr timeval kTalkLimit{1, 0};  // a peer that says nothing is dropped after a second

// The socket's address; a data folder too deep for sun_path is reached through a descriptor of
// the folder held open for as long as the address is used.
struct Address {
    sockaddr_un addr{};
    socklen_t len = 0;
    int dir_fd = -1;
    Address(const Address&) = delete;
    Address& operator=(const Address&) = delete;
    Address() = default;
    ~Address() {
        if (dir_fd >= 0) ::close(dir_fd);
    }
};

bool address_of(const std::filesystem::path& socket_path, Address& out) {
    std::string path = socket_path.string();
    if (path.size() >= sizeof(out.addr.sun_path)) {
        out.dir_fd = ::open(socket_path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (out.dir_fd < 0) return false;
        path = "/proc/self/fd/" + std::to_string(out.dir_fd) + "/" + socket_path.filename().string();
        if (path.size() >= sizeof(out.addr.sun_path)) return false;
    }
    out.addr.sun_family = AF_UNIX;
    std::memcpy(out.addr.sun_path, path.c_str(), path.size() + 1);
    out.len = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

std::string read_line(int fd) {
    std::string got;
    char buf[32];
    while (got.size() < 64 && got.find('\n') == std::string::npos) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got.append(buf, std::size_t(n));
    }
    return got.substr(0, got.find('\n'));
}

// Asks the copy listening on the socket to show its window; true when it said it would.
bool ask_to_show(const std::filesystem::path& socket_path) {
    Address address;
    if (!address_of(socket_path, address)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &kTalkLimit, sizeof kTalkLimit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &kTalkLimit, sizeof kTalkLimit);
    bool shown = ::connect(fd, reinterpret_cast<const sockaddr*>(&address.addr), address.len) == 0 &&
                 write_all(fd, "show\n") && read_line(fd) == "ok";
    ::close(fd);
    return shown;
}

}  // namespace

struct Running::Listener {
    std::filesystem::path path;
    int fd = -1;
    int wake[2] = {-1, -1};
    std::function<void()> show;
    std::thread thread;

    ~Listener() {
        if (thread.joinable()) {
            char c = 0;
            (void)!::write(wake[1], &c, 1);
            thread.join();
        }
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path.c_str());
        }
        for (int w : wake)
            if (w >= 0) ::close(w);
    }

    void serve_one(int peer) {
        ucred cred{};
        socklen_t len = sizeof cred;
        // Only the same user may call the window forward.
        if (::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) return;
        ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &kTalkLimit, sizeof kTalkLimit);
        ::setsockopt(peer, SOL_SOCKET, SO_SNDTIMEO, &kTalkLimit, sizeof kTalkLimit);
        if (read_line(peer) != "show") return;
        if (show) show();
        write_all(peer, "ok\n");
    }

    void run() {
        pthread_setname_np(pthread_self(), "instance");
        for (;;) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents) return;
            int peer = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0) continue;
            serve_one(peer);
            ::close(peer);
        }
    }
};

Running::~Running() {
    listener_.reset();
    if (lock_fd_ >= 0) ::close(lock_fd_);
}

struct Claimer {
    // The listener of the copy that holds the lock; none when the socket cannot be made (the
    // copy runs all the same, later starts then only say that it runs).
    static std::unique_ptr<Running::Listener> listen(const std::filesystem::path& path, std::function<void()> show) {
        auto l = std::make_unique<Running::Listener>();
        l->path = path;
        l->show = std::move(show);
        Address address;
        if (!address_of(path, address) || ::pipe2(l->wake, O_CLOEXEC) != 0) return nullptr;
        // A socket left by a copy that died: the lock is ours, so nobody listens on it.
        ::unlink(path.c_str());
        l->fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (l->fd < 0) return nullptr;
        if (::bind(l->fd, reinterpret_cast<const sockaddr*>(&address.addr), address.len) != 0) {
            ::close(l->fd);
            l->fd = -1;
            return nullptr;
        }
        ::chmod(path.c_str(), 0600);
        if (::listen(l->fd, 8) != 0) return nullptr;
        try {
            l->thread = std::thread([raw = l.get()] { raw->run(); });
        } catch (const std::system_error&) {
            return nullptr;
        }
        return l;
    }

    static Claim run(const std::filesystem::path& dir, std::function<void()> show,
                     std::chrono::milliseconds patience) {
        app::make_dirs(dir);
        const auto lock_path = dir / "instance.lock", socket_path = dir / "instance.sock";
        int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        // Without a lock file there is nothing to share either: the run saves nothing anyway.
        if (fd < 0) return {};
        const auto deadline = std::chrono::steady_clock::now() + patience;
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                Claim claim;
                claim.running.reset(new Running());
                claim.running->lock_fd_ = fd;
                claim.running->listener_ = listen(socket_path, std::move(show));
                return claim;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                // A file system without locks: run unguarded, as before.
                ::close(fd);
                return {};
            }
            if (ask_to_show(socket_path)) {
                ::close(fd);
                return {Outcome::BroughtForward, nullptr};
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                ::close(fd);
                return {Outcome::AlreadyRunning, nullptr};
            }
            std::this_thread::sleep_for(kStep);
        }
    }
};

Claim claim(const std::filesystem::path& data_dir, std::function<void()> show, std::chrono::milliseconds patience) {
    return Claimer::run(data_dir, std::move(show), patience);
}

}  // namespace instance
