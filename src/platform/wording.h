#pragma once
// Names of desktop things that the window's texts mention, as this desktop calls them.
#include <string_view>

namespace platform {

inline constexpr std::string_view kFileManagerName = "File Manager";
// Where a minimized window waits.
inline constexpr std::string_view kDockName = "taskbar";

}  // namespace platform
