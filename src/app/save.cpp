// Writing the state, the shared-settings change detector, and this machine's sync record.
#include <chrono>

#include "app/data_dir.h"
#include "app/quillmesh.h"
#include "app/state_store.h"
#include "cloud_sync/mac_name.h"

namespace app {

namespace {
constexpr auto kSaveEvery = std::chrono::seconds(20);
}

SaveFile Quillmesh::snapshot() const {
    SaveFile f;
    f.projects.reserve(projects.size());
    for (const auto& project : projects) f.projects.push_back(project.to_save());
    f.active = active;
    f.settings = settings;
    f.next_id = next_id;
    f.hide_sidebar = hide_sidebar;
    f.rows = rows;
    f.show_explorer = show_explorer;
    f.icons = icons;
    f.icloud_sync = icloud_sync;
    f.mac_id = mac_id;
    f.settings_ms = settings_ms;
    f.icloud_hidden = icloud_hidden;
    return f;
}

void Quillmesh::save() {
    if (screenshot_mode()) return;
    if (writer_ && may_save_)
        writer_->write(snapshot(), [repaint = std::weak_ptr<gui::Repaint>(repaint_)] {
            if (auto r = repaint.lock()) r->request();
        });
    last_save = now();

    // The new time reaches state.json with the next save and the sync record at once.
    if (std::string bytes = shared_settings_json(); bytes != shared_bytes_) {
        settings_ms = now_ms();
        shared_bytes_ = std::move(bytes);
    }
    if (icloud_sync) cloud_sync.publish(mac_setup(), settings.sync_folder, false);
}

void Quillmesh::wait_for_saves() {
    if (writer_) writer_->flush();
}

void Quillmesh::save_when_due() {
    // A save that did not reach the disk is said once per reason: the user must not believe the
    // setup kept.
    if (writer_)
        if (auto why = writer_->take_failure()) show_notice("Quillmesh couldn't save your setup: " + *why + ".");
    if (now() - last_save >= kSaveEvery) save();
}

void Quillmesh::backup_state(const std::string& reason) {
    if (auto dir = data_dir()) backup_state_in(*dir, reason, system_clock().now_ms());
}

nlohmann::json Quillmesh::shared_settings() const { return app::shared_settings(settings); }

std::string Quillmesh::shared_settings_json() const { return app::shared_settings_json(settings); }

cloud_sync::MacSetup Quillmesh::mac_setup() {
    if (!mac_name_) mac_name_ = cloud_sync::mac_name();
    cloud_sync::MacSetup m;
    m.mac_id = mac_id;
    m.mac_name = *mac_name_;
    m.saved_ms = now_ms();
    for (const auto& p : projects)
        m.projects.push_back(cloud_sync::SharedProject{p.name, p.path, std::nullopt, p.pinned, p.color, p.muted});
    m.settings = shared_settings();
    m.settings_ms = settings_ms;
    return m;
}

}  // namespace app
