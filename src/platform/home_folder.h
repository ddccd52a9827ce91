#pragma once
// The user's home folder, as the agent tools find it.
#include <filesystem>
#include <optional>

namespace platform {

// HOME when it is set to an absolute path, else the password database's entry for this user;
// none when neither gives one. A relative or empty HOME would put every path under the
// working folder, so it is not used.
std::optional<std::filesystem::path> home_folder();

}  // namespace platform
