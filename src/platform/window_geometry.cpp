/*
 * Saves the window's position and size as one line of four integers, x y width height, and reads
 * them back. Loading rejects text that is not exactly four numbers or falls outside fixed bounds.
 * Storing creates the parent folders first, then hands the line to the durable writer.
 */
#include "platform/window_geometry.h"

#include <filesystem>
#include <sstream>

#include "safe_file/durable_file.h"
#include "safe_file/safe_file.h"

namespace platform {

std::optional<WindowGeometry> load_geometry(const std::string& path) {
    // Four numbers; anything longer is not ours.
    auto text = safe_file::read_whole(path, 256);
    if (!text) return std::nullopt;
    std::istringstream in(*text);
    WindowGeometry g;
    std::string extra;
    // Reading a fifth token must fail, so "0 0 800 600 1" loads as none.
    if (!(in >> g.x >> g.y >> g.width >> g.height) || (in >> extra)) return std::nullopt;
    // A corrupt or hand-edited file must not open an unusable window.
    auto sane = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    if (!sane(g.width, 100, 32768) || !sane(g.height, 100, 32768) || !sane(g.x, -32768, 32768) ||
        !sane(g.y, -32768, 32768))
        return std::nullopt;
    return g;
}

void store_geometry(const std::string& path, const WindowGeometry& g) {
    const std::filesystem::path file(path);
    app::make_dirs(file.parent_path());
    app::write_durably(file, std::to_string(g.x) + ' ' + std::to_string(g.y) + ' ' + std::to_string(g.width) + ' ' +
                                 std::to_string(g.height) + '\n');
}

}  // namespace platform
