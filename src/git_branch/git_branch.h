#pragma once
// The checked-out branch of a project folder, read from its HEAD file without running git.
#include <filesystem>
#include <optional>
#include <string>

namespace git_branch {

// The branch name (possibly empty, for "ref: refs/heads/"), the first 7 characters of the commit
// when the head is detached, or none: no repository, an unreadable or malformed HEAD. A ".git"
// file pointing elsewhere ("gitdir: …", as in worktrees and submodules) is followed.
std::optional<std::string> read(const std::filesystem::path& folder);

}  // namespace git_branch
