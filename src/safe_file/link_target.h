#pragma once
// Where a write to a path has to land so that a symbolic link the user put there stays a link.
#include <filesystem>
#include <variant>

namespace safe_file {

// The path itself when its last name is not a symbolic link; else the end of its chain of links
// (which need not exist yet: a dangling link names the file to create). A relative link is taken
// from the folder the link sits in. errno's value when the chain cannot be followed: a loop or
// too long a chain (ELOOP), a folder on the way that cannot be searched.
std::variant<std::filesystem::path, int> link_target(const std::filesystem::path& path);

}  // namespace safe_file
