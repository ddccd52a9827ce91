#pragma once
// The workers' local MCP server as the rest of the program holds it: the access keys it knows,
// per tab. Listening and tool calls come with the server itself; until then it is never started.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace workers {

class Server {
public:
    // Binds 127.0.0.1 on a port the system picks and starts the accept thread; none when binding
    // fails. Not built yet: always none.
    static std::unique_ptr<Server> start();

    Server() = default;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Withdraws every access key of the tab.
    void forget(std::uint64_t tab);
    // Registers a key for a tab.
    void remember(const std::string& key, std::uint64_t tab);
    std::vector<std::string> keys_of(std::uint64_t tab) const;

    std::uint16_t port() const { return port_; }

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::uint64_t> keys_;
    std::uint16_t port_ = 0;
};

}  // namespace workers
