#pragma once
// Reading a frame's draw data as the screen would show it.
#include <optional>

#include <imgui.h>

namespace testing_support {

// The colour of the last triangle drawn over `p`, as a pixel probe would find it on the screen:
// every draw list in order, each within its clip rectangle; fully transparent fringes skipped.
std::optional<ImU32> topmost_colour(const ImDrawData& data, ImVec2 p);

}  // namespace testing_support
