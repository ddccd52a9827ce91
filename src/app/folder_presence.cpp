#include "app/folder_presence.h"

#include <filesystem>

namespace app {

bool FolderPresence::missing(const std::string& path, Instant now) {
    auto it = seen_.find(path);
    if (it != seen_.end() && now - it->second.at < kRecheck) return it->second.missing;
    std::error_code ec;
    const bool gone = !std::filesystem::is_directory(path, ec);
    seen_[path] = {gone, now};
    return gone;
}

}  // namespace app
