// The look at the other machines, in the frame and between frames after a sync round: start the
// sync worker, take settings from a newer machine (after a backup), and rebuild the sidebar's
// list of their projects.
#include <algorithm>

#include "app/other_macs.h"
#include "app/quillmesh.h"
#include "platform/home_folder.h"
#include "platform/wording.h"
#include "utf8_text/utf8_text.h"

namespace app {

namespace {
constexpr auto kLookEvery = std::chrono::seconds(2);
}

void Quillmesh::start_cloud_sync() {
    // A round's news is looked at between frames: most rounds change nothing that shows.
    cloud_sync.start([repaint = repaint_] {
        if (repaint) repaint->wake_after(0);
    });
}

void Quillmesh::icloud_step() {
    if (!icloud_sync || screenshot_mode()) return;
    start_cloud_sync();
    const std::uint64_t rounds = cloud_sync.rounds();
    // The hidden list or the projects changed (shown again, hidden, added): the list follows in
    // this frame, whatever the 2 s say.
    const bool same_projects =
        std::equal(looked_at_folders_.begin(), looked_at_folders_.end(), projects.begin(), projects.end(),
                   [](const std::string& folder, const Project& p) { return folder == p.path; });
    const bool stale = !same_projects || looked_at_hidden_ != icloud_hidden;
    if (!stale && now() - last_other_macs < kLookEvery) {
        // A round's news waits for the end of the 2 s: the look is due then, input or none.
        if (rounds != looked_at_round_) wake_at(last_other_macs + kLookEvery);
        return;
    }
    last_other_macs = now();
    looked_at_round_ = rounds;

    const std::vector<cloud_sync::MacSetup> others = cloud_sync.others();
    const auto [last_sync, error] = cloud_sync.status();
    if (auto newest = newest_settings(others); !newest) {
        // Nobody else has settings yet: once our record is out, ours are the newest.
        if (last_sync && icloud_joining) {
            icloud_joining = false;
            settings_ms = now_ms();
            save();
        }
    } else if (const cloud_sync::MacSetup& mac = others[*newest]; icloud_joining || settings_ms < mac.settings_ms) {
        const std::string theirs = mac.settings.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (theirs == shared_settings_json()) {
            settings_ms = std::max<std::uint64_t>(mac.settings_ms, 1);
        } else if (auto taken = settings_with(settings, mac.settings)) {
            backup_state("icloud-settings");
            settings = std::move(*taken);
            settings_ms = std::max<std::uint64_t>(mac.settings_ms, 1);
            shared_bytes_ = shared_settings_json();
            save();
            show_notice("Settings taken from " + mac.mac_name + " through " + std::string(platform::kSyncPlace) + ".");
        }
        icloud_joining = false;
    }

    looked_at_folders_.clear();
    for (const Project& p : projects) looked_at_folders_.push_back(p.path);
    looked_at_hidden_ = icloud_hidden;
    const auto home = platform::home_folder();
    auto list = other_mac_list(others, icloud_hidden, looked_at_folders_,
                               home ? utf8_text::to_valid(home->string()) : std::string());
    // The sidebar was drawn with the old list.
    if (list != other_mac_projects && repaint_) repaint_->request();
    other_mac_projects = std::move(list);
}

}  // namespace app
