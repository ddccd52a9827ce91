#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace entry {

// The path after the first "--screenshot"; none when there is no such argument or it is last.
std::optional<std::string> screenshot_path(const std::vector<std::string>& args);

// The window size screenshot mode is asked for ("800x500" in QUILLMESH_SHOT_SIZE), kept at least
// at the window's smallest size; none for anything else.
std::optional<std::pair<int, int>> screenshot_size(const char* text, int min_width, int min_height);

}  // namespace entry
