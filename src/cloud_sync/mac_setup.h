#pragma once
// One machine's record for the user's other machines, and one shared project in it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace cloud_sync {

struct SharedProject {
    std::string name;
    std::string path;
    std::optional<std::string> github;
    bool pinned = false;
    std::optional<std::uint8_t> color;
    bool muted = false;
    bool operator==(const SharedProject&) const = default;
};

struct MacSetup {
    std::string mac_id;
    std::string mac_name;
    std::uint64_t saved_ms = 0;
    std::vector<SharedProject> projects;
    nlohmann::json settings = nlohmann::json::object();  // the shared settings, ordered by key
    std::uint64_t settings_ms = 0;
};

}  // namespace cloud_sync
