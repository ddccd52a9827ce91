#pragma once
#include <optional>
#include <string>
#include <vector>

namespace entry {

// The path after the first "--screenshot"; none when there is no such argument or it is last.
std::optional<std::string> screenshot_path(const std::vector<std::string>& args);

}  // namespace entry
