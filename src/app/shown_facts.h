#pragma once
// What a housekeeping pass between frames, or a step after the panels, can change on screen: the
// projects, the tabs' statuses, titles and marks, the sub-agent rows, the branches, the notices,
// the sync status on its page.
// A change that leaves these equal draws nothing; one that changes them asks for a frame.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/tab.h"
#include "process/folder_state.h"

namespace app {

struct ShownFacts {
    struct TabFacts {
        std::uint64_t id = 0;
        TabStatus status = TabStatus::NotStarted;
        std::string title;
        bool limit_waiting = false;
        std::optional<std::string> session_id;
        std::size_t subagents = 0, running_subagents = 0;
        bool operator==(const TabFacts&) const = default;
    };
    std::vector<std::string> projects;  // names, in the sidebar's order
    std::vector<process::FolderState> folders;  // what is at each project's path
    std::size_t active = 0;
    std::vector<TabFacts> tabs;
    std::vector<std::optional<std::string>> branches;
    std::optional<std::string> notice;
    std::optional<std::pair<std::string, std::uint64_t>> your_move_note;
    std::size_t working_agents = 0;
    std::optional<std::uint64_t> sync_round;  // the sync round whose outcome the Sync page shows
    bool operator==(const ShownFacts&) const = default;
};

}  // namespace app
