#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "scratch.h"
#include "targets.h"
#include "update/release.h"
#include "update/version.h"
#include "update/whats_new.h"

namespace fuzz {

// The release feed as the update check reads it; a release it accepts must keep to the rules the
// download relies on, and its notes must come back whole from the file they wait in.
void update_feed(std::string_view data) {
    static const update::Site site{"https://updates.quillmesh.test/", "updates.quillmesh.test"};
    auto json = nlohmann::json::parse(data, nullptr, false);
    if (json.is_discarded()) return;
    auto release = update::parse_release(json, site);
    if (!release) return;
    if (release->version.empty() || release->version.find_first_not_of("0123456789.") != std::string::npos)
        __builtin_trap();
    if (!release->zip_url.starts_with(site.origin) || !release->sha_url.starts_with(site.origin)) __builtin_trap();
    (void)update::newer(release->version, update::kRunningVersion);

    // What the download leaves for the first start of the new version.
    static const std::filesystem::path folder = scratch_folder("feed");
    std::ofstream(folder / "whats-new.md", std::ios::binary | std::ios::trunc)
        << release->version << "\n" << release->notes;
    auto taken = update::take_whats_new(folder, release->version);
    if (!taken || taken->version != release->version || taken->notes != release->notes) __builtin_trap();
}

}  // namespace fuzz
