#pragma once
// One sub-agent of a tab's Claude session, as the binding pass lists them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace subagents {

struct SubAgent {
    std::string key;
    std::string description;
    std::string agent_type;
    std::string current_step;
    std::filesystem::path transcript;
    std::uint64_t started_ms = 0;
    std::uint64_t last_activity_ms = 0;
    bool running = false;
};

// The sub-agents of a session, read from its sub-agent files. Until the transcript readers are
// built this lists none.
std::vector<SubAgent> list(const std::string& project_folder, const std::string& session_id);

}  // namespace subagents
