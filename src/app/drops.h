#pragma once
// Files dropped on the window and paths the explorer inserts: which tab takes them and how they
// join a message being written.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/layout.h"

namespace app {

// A pane that takes dropped files, registered while it is drawn.
struct DropTarget {
    gui::Rect rect;
    std::uint64_t tab = 0;
};

// A path to insert; `at` is where it was released when it was dragged out of the explorer.
struct PathInsert {
    std::string path;
    std::optional<std::pair<float, float>> at;
};

// The last-registered target containing the point (edges included). When none does, or there is
// no point: nothing when `must_hit` (a path released outside every pane), else the focused tab,
// else the active tab.
std::optional<std::uint64_t> drop_target(const std::vector<DropTarget>& targets,
                                         std::optional<std::pair<float, float>> at, bool must_hit,
                                         std::optional<std::uint64_t> focused, std::optional<std::uint64_t> active);

// A message with the paths added: one space before them unless the message is empty or ends in
// a space or a line feed, one after.
std::string message_with_paths(std::string_view message, std::string_view joined_paths);

}  // namespace app
