/*
 * Per path, seen_ keeps the last folder_state result and when it was read; lookups younger than
 * kRecheck reuse it.
 */
#include "app/folder_presence.h"

namespace app {

process::FolderState FolderPresence::state(const std::string& path, Instant now) {
    auto it = seen_.find(path);
    if (it != seen_.end() && now - it->second.at < kRecheck) return it->second.state;
    const process::FolderState state = process::folder_state(path);
    seen_[path] = {state, now};
    return state;
}

}  // namespace app
