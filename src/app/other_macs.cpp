/*
 * Turns the other machines' stored records into what this window uses. newest_settings picks one
 * record by index, settings_with lays that record's shared settings over this machine's and reads
 * the result back, and other_mac_list flattens every record's projects into one sorted sidebar
 * list with paths mapped to this home. The functions share no state.
 */
#include "app/other_macs.h"

#include <algorithm>

#include "cloud_sync/portable_path.h"
#include "utf8_text/utf8_text.h"

namespace app {

std::optional<std::size_t> newest_settings(const std::vector<cloud_sync::MacSetup>& others) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < others.size(); ++i) {
        if (!others[i].settings.is_object() || others[i].settings.empty()) continue;
        // The >= lets a later record with an equal timestamp replace an earlier one: with
        // settings_ms 5, 7, 7 the index is 2.
        if (!best || others[i].settings_ms >= others[*best].settings_ms) best = i;
    }
    return best;
}

std::optional<Settings> settings_with(const Settings& mine, const nlohmann::json& theirs) {
    if (!theirs.is_object()) return std::nullopt;
    // Starting from all of this machine's keys keeps every key that does not travel at its local
    // value.
    nlohmann::json all = mine.serialize();
    for (std::string_view key : kSharedSettingKeys)
        if (auto it = theirs.find(key); it != theirs.end()) all[std::string(key)] = *it;
    return read_settings(all);
}

std::vector<std::pair<cloud_sync::SharedProject, std::string>> other_mac_list(
    const std::vector<cloud_sync::MacSetup>& others, const std::vector<std::string>& hidden,
    const std::vector<std::string>& local_folders, const std::string& home) {
    std::vector<std::pair<cloud_sync::SharedProject, std::string>> list;
    auto holds = [](const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };
    for (const cloud_sync::MacSetup& mac : others) {
        for (const cloud_sync::SharedProject& p : mac.projects) {
            if (holds(hidden, p.path)) continue;
            cloud_sync::SharedProject here = p;
            here.path = cloud_sync::from_portable(p.path, home);
            // The local-project and duplicate checks use the mapped path, so two portable paths
            // that land on the same folder here give one row, from the earlier machine.
            if (holds(local_folders, here.path)) continue;
            if (std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.first.path == here.path; }))
                continue;
            list.emplace_back(std::move(here), mac.mac_name);
        }
    }
    // Returning a.first.pinned puts pinned rows first; stable_sort keeps gathering order among
    // equal names.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        if (a.first.pinned != b.first.pinned) return a.first.pinned;
        return utf8_text::to_lower(a.first.name) < utf8_text::to_lower(b.first.name);
    });
    return list;
}

}  // namespace app
