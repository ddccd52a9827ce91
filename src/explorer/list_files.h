#pragma once
// Every file of a project, relative to its folder: git's list when git knows the folder, else a
// walk of its folders. Blocking; run it off the UI thread.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace explorer {

// Both ways of listing stop here.
inline constexpr std::size_t kMaxFiles = 200'000;

// Tracked and untracked, not ignored; sorted, without duplicates. Paths are exact bytes.
std::vector<std::string> list_files(const std::string& root);

// git's list; none when git is missing, fails, or takes longer than its time limit.
std::optional<std::vector<std::string>> git_files(const std::string& root);

// The walk: never follows a symbolic link, skips build and tool folders by name; sorted, unless
// it stopped at `limit` files, in which case the files are in walk order.
std::vector<std::string> walk_files(const std::string& root, std::size_t limit = kMaxFiles);

}  // namespace explorer
