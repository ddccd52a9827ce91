#pragma once
// What the window makes of the other machines' records: whose settings are the newest, this
// machine's settings with theirs taken over, and the sidebar's list of their projects.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/settings.h"
#include "cloud_sync/mac_setup.h"

namespace app {

// The record with the largest settings_ms among those that hold settings; on a tie the later.
std::optional<std::size_t> newest_settings(const std::vector<cloud_sync::MacSetup>& others);

// This machine's settings with each shared key that `theirs` holds; none when the result does
// not read back as settings. Keys that do not travel are never taken.
std::optional<Settings> settings_with(const Settings& mine, const nlohmann::json& theirs);

// The other machines' projects for the sidebar, each with its machine's name: none whose stored
// path is hidden, none whose folder here is a local project's, each folder once (the first
// machine wins); pinned first, then by lower-cased name. Paths are this machine's.
std::vector<std::pair<cloud_sync::SharedProject, std::string>> other_mac_list(
    const std::vector<cloud_sync::MacSetup>& others, const std::vector<std::string>& hidden,
    const std::vector<std::string>& local_folders, const std::string& home);

}  // namespace app
