#pragma once
// Whether a folder that programs are to start in is there, and when not, what is true of it: a
// path that leads nowhere, something there that is no folder, or one the system won't let us reach.
#include <string>

namespace process {

struct FolderState {
    enum class Kind { Folder, Missing, NotAFolder, Unreachable };
    Kind kind = Kind::Folder;
    int error = 0;  // Unreachable: the errno that the look got

    bool folder() const { return kind == Kind::Folder; }
    bool operator==(const FolderState&) const = default;
};

// Looks at `path` now (links followed).
FolderState folder_state(const std::string& path);

// What is wrong with it, to follow the folder's name: "is missing", "is not a folder", "can't be
// reached (Permission denied)"; empty for a folder.
std::string folder_fault(const FolderState& state);

}  // namespace process
