#pragma once
// Where a user's files live: the home folder, the per-user data folder, and a private folder
// under the system's temporary folder for when neither exists.
#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// $HOME when set and not empty, else the user database's entry.
std::optional<std::filesystem::path> home_dir();

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::optional<std::filesystem::path> user_data_home();

// $XDG_CACHE_HOME when it is an absolute path, else ~/.cache.
std::optional<std::filesystem::path> user_cache_home();

// <temporary folder>/<name>, made with mode 0700 when missing. Used only when it is a real folder
// (not a link) owned by this user and writable by nobody else, since anyone can create names in
// the temporary folder before us.
std::optional<std::filesystem::path> private_temp_dir(std::string_view name);

}  // namespace platform
