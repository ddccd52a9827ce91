#pragma once
// A project's other conversations: the Claude sessions of the project and of its worktrees that
// no tab of the project has open, with a title each and what the team file says of them. Only
// reads; runs on a thread of its own.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace conversations {

struct Conv {
    std::string id;  // the transcript's file name without ".jsonl"
    std::filesystem::path path;
    std::string title;  // never empty
    std::optional<std::string> worktree;
    std::optional<std::string> lead;  // the lead's session id, from the team file
    std::optional<std::string> role;
    std::uint64_t modified_ms = 0;
    std::uint64_t length = 0;
    bool operator==(const Conv&) const = default;
};

// What the team file says about one session.
struct TeamInfo {
    std::optional<std::string> lead;
    std::optional<std::string> role;
    std::optional<std::string> title;
    bool operator==(const TeamInfo&) const = default;
};

// At most 40, team members first, then newest first. `previous` only lends titles of files whose
// length did not change; `now_ms` is the wall clock in ms since the epoch.
std::vector<Conv> scan(const std::string& project_folder, const std::vector<std::string>& open_ids,
                       const std::vector<Conv>& previous, std::uint64_t now_ms);

// The team file's sessions (".crewboard/workspace.json" in the project folder) by session id;
// empty when it is missing, larger than 8,000,000 bytes or not the expected JSON.
std::map<std::string, TeamInfo> team_of(const std::filesystem::path& project_folder);

// At most n bytes from the start of the file, or its last n bytes, as text with invalid UTF-8
// replaced; partial lines at the edges stay. None on any error.
std::optional<std::string> read_range(const std::filesystem::path& path, bool from_end, std::size_t n);

}  // namespace conversations
