#include <algorithm>

#include "context/context.h"
#include "safe_file/safe_file.h"

namespace context {

std::optional<std::string> find_new_session(std::string_view project_folder, std::uint64_t start_ms,
                                            const std::vector<std::string>& known) {
    auto dir = sessions_dir(project_folder);
    if (!dir) return std::nullopt;
    safe_file::FolderScan scan(*dir);
    std::optional<std::string> best;
    std::uint64_t best_ms = 0;
    while (auto name = scan.next()) {
        if (!name->ends_with(".jsonl")) continue;
        std::string_view id = name->substr(0, name->size() - 6);
        // Names that are not ids (and never could be put on a command line) are not sessions.
        if (!session_safe(id) || std::find(known.begin(), known.end(), id) != known.end()) continue;
        // Only regular files: a folder or a link to a device named like a session is none.
        auto mtime = scan.regular_mtime_ms();
        if (!mtime || *mtime + 2000 < start_ms) continue;
        if (!best || *mtime > best_ms) {
            best = std::string(id);
            best_ms = *mtime;
        }
    }
    return best;
}

}  // namespace context
