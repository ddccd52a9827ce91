#pragma once
// The workers' local MCP server: HTTP/1.1 on 127.0.0.1, one request per connection, path /mcp.
// Connection threads answer the housekeeping methods themselves and hand every tool call to the
// UI thread, which takes them with take_calls() in the frame that their arrival asks for and
// answers on each call's reply.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "workers/call.h"
#include "workers/http.h"

namespace workers {

struct ServerLimits {
    std::chrono::milliseconds request_time{10'000};  // the whole request must arrive within this
    // A local client sends its head at once: one that has not within this is cut off.
    std::chrono::milliseconds head_time{2'000};
    std::chrono::milliseconds answer_time{300'000};  // how long a tool call waits for the UI
    // How often a waiting call looks whether its caller has closed the connection.
    std::chrono::milliseconds hangup_check{250};
    // Connections whose head is still arriving; more wait in the listen backlog. While one waits
    // there, the connection that has sent its head longest, once it has taken `slow_sender`, is
    // cut off for it: slow senders by the thousand turn over fast and delay no real request.
    std::size_t max_reading = 512;
    std::chrono::milliseconds slow_sender{100};
    // Tool calls of one tab waiting for the UI at once; more are answered with an error at once,
    // so that one lead cannot take every connection.
    std::size_t max_calls_per_tab = 16;
    HttpLimits http;
};

class Server {
public:
    // Binds 127.0.0.1 on a port the system picks and starts the accept thread; none when binding
    // fails.
    static std::unique_ptr<Server> start();
    static std::unique_ptr<Server> start(const ServerLimits& limits);

    // A server that holds keys but does not listen (for callers' tests).
    Server();
    // Stops listening, tells waiting tool calls that the program is closing, and ends the
    // connection threads.
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Withdraws every access key of the tab and removes its configuration file.
    void forget(std::uint64_t tab);
    // Registers a key for a tab.
    void remember(const std::string& key, std::uint64_t tab);
    // The file that hands the tab its key: removed when the tab is forgotten or the server stops,
    // so that no dead key stays on disk.
    void keep_file(std::uint64_t tab, const std::filesystem::path& file);
    std::vector<std::string> keys_of(std::uint64_t tab) const;
    // The tab a key belongs to. Compares against every key in constant time per key.
    std::optional<std::uint64_t> tab_of(std::string_view key) const;

    // Every tool call waiting now, oldest first; never blocks.
    std::vector<Call> take_calls();
    // Called on a connection's thread whenever a call starts waiting, or stops waiting unanswered
    // (to wake the UI thread); must not block.
    void on_call(std::function<void()> arrived);

    std::uint16_t port() const { return port_; }
    // How long a tool call waits for its answer.
    std::chrono::milliseconds answer_time() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    std::thread accept_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
};

// Serves exactly one request on an accepted connection and closes it.
void handle(int fd, const std::shared_ptr<Server::Shared>& shared);

}  // namespace workers
