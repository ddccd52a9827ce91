#pragma once
// The window's size and position, kept between runs in a small file of the data folder.
#include <optional>
#include <string>

namespace platform {

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// None when the file is missing or does not hold a sensible geometry.
std::optional<WindowGeometry> load_geometry(const std::string& path);
// Written to a temporary name and renamed, private to the user; a failed write leaves the old file
// and no temporary one (the next run uses what is there, or defaults).
void store_geometry(const std::string& path, const WindowGeometry& g);

}  // namespace platform
