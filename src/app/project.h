#pragma once
// One project: a folder with its tabs, flags and board.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/board/board_save.h"
#include "app/save_file.h"
#include "app/tab.h"
#include "clock/clock.h"

namespace app {

struct Project {
    // Saved (the ProjectSave keys).
    std::string name;
    std::string path;
    std::vector<Tab> tabs;
    std::size_t active_tab = 0;  // within tabs, 0 when there are none
    bool grid = false;
    bool pinned = false;
    std::optional<std::uint8_t> color;
    bool closed = false;
    bool muted = false;
    bool canvas = false;
    board::BoardSave board;

    // Runtime only.
    std::optional<std::string> branch;
    std::optional<Instant> branch_read;

    // A new project for a folder, named by the folder's last component.
    static Project for_folder(const std::string& path);
    // A saved project with its active tab brought within its tabs.
    static Project from_save(const ProjectSave& saved);
    ProjectSave to_save() const;

    // Keeps active_tab on a tab: the last one when it points past the end.
    void clamp_active_tab();
    Tab* find_tab(std::uint64_t id);
};

// The last component of a path, with invalid UTF-8 replaced; the whole path when it has none
// ("/", "..").
std::string folder_name(const std::string& path);

}  // namespace app
