/*
 * Sorts a path, with one stat call, into folder, missing, not a folder or unreachable, keeping
 * errno for the last. It then turns that kind into words that follow the folder's name.
 */
#include "process/folder_state.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace process {

FolderState folder_state(const std::string& path) {
    using Kind = FolderState::Kind;
    struct stat st {};
    // An empty path counts as missing with ENOENT and is never passed to stat.
    if (path.empty()) return {Kind::Missing, ENOENT};
    if (stat(path.c_str(), &st) != 0) {
        // ENOTDIR: a file stands where a folder on the way should be; the path leads nowhere.
        if (errno == ENOENT || errno == ENOTDIR) return {Kind::Missing, errno};
        return {Kind::Unreachable, errno};
    }
    return {S_ISDIR(st.st_mode) ? Kind::Folder : Kind::NotAFolder, 0};
}

std::string folder_fault(const FolderState& state) {
    switch (state.kind) {
        case FolderState::Kind::Folder:
            return {};
        case FolderState::Kind::Missing:
            return "is missing";
        case FolderState::Kind::NotAFolder:
            return "is not a folder";
        case FolderState::Kind::Unreachable:
            // Only this case reads the stored error.
            return std::string("can't be reached (") + strerror(state.error) + ")";
    }
    return {};
}

}  // namespace process
