#include "workers/server.h"

#include <iterator>

namespace workers {

std::unique_ptr<Server> Server::start() { return nullptr; }

void Server::forget(std::uint64_t tab) {
    std::lock_guard lock(mutex_);
    std::erase_if(keys_, [tab](const auto& entry) { return entry.second == tab; });
}

void Server::remember(const std::string& key, std::uint64_t tab) {
    std::lock_guard lock(mutex_);
    keys_[key] = tab;
}

std::vector<std::string> Server::keys_of(std::uint64_t tab) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [key, owner] : keys_)
        if (owner == tab) out.push_back(key);
    return out;
}

}  // namespace workers
