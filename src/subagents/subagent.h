#pragma once
// The Claude agent's own session files, read into what the window shows: the steps of a
// transcript and the sub-agents of a session. Only reads; whatever cannot be read gives nothing.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "subagents/step.h"

namespace subagents {

// One sub-agent of a session.
struct SubAgent {
    std::string id;  // from "agent-<id>.meta.json"; may be empty
    std::string description;
    std::string agent_type;
    std::string current;               // the newest step, "Starting…" or "Finished…"
    std::filesystem::path transcript;  // "agent-<id>.jsonl", set even when it does not exist
    std::uint64_t modified_ms = 0;
    std::uint64_t started_ms = 0;
    bool running = false;
};

// The steps of a transcript file: at most its last 2 MiB, at most the last 400 steps.
std::vector<Step> steps(const std::filesystem::path& transcript);
// The steps of one parsed transcript record.
std::vector<Step> steps_of(const nlohmann::json& record);
// A one-line label of a tool call.
std::string tool_label(std::string_view name, const nlohmann::json& input);

// The session's sub-agents, running ones first, then newest first. Runs on the UI thread: reads
// the folder, the small meta files and a short tail of each running sub-agent's transcript.
std::vector<SubAgent> list(const std::string& project_folder, const std::string& session_id);
// The same at a given time (ms since the epoch).
std::vector<SubAgent> list_at(const std::string& project_folder, const std::string& session_id, std::uint64_t now_ms);

// The last n bytes of a regular file as text (invalid UTF-8 replaced), starting after the first
// line break when the file is longer; none on any error.
std::optional<std::string> tail_of(const std::filesystem::path& path, std::size_t n);
// Modification time in ms since the epoch; 0 when it cannot be read or lies before 1970.
std::uint64_t mtime_ms(const std::filesystem::path& path);
// The first line that is not blank, trimmed, cut to n characters and "…".
std::string one_line(std::string_view text, std::size_t n);

}  // namespace subagents
