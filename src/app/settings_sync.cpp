// The Sync page: the switch that shares this computer's projects and settings through a folder a
// sync tool keeps the same everywhere, the folder itself, what travels, the status and the
// other computers seen. It saves the state itself and never reports a change to the window.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <filesystem>

#include "app/data_dir.h"
#include "app/quillmesh.h"
#include "app/settings_layout.h"
#include "app/settings_widgets.h"
#include "app/typed_path.h"
#include "clock/clock.h"
#include "platform/wording.h"
#include "safe_file/durable_file.h"
#include "utf8_text/utf8_text.h"

namespace app {

namespace {

// Example: 1 gives "Show the 1 hidden project again", and 3 gives "Show the 3 hidden projects
// again".
std::string hidden_button_label(std::size_t count) {
    return "Show the " + std::to_string(count) + " hidden project" + (count == 1 ? "" : "s") + " again";
}

// One line per other computer: its name, its project count with the plural chosen by that count,
// and the time its setup was saved, formatted by local_clock.
std::string other_computer_line(const cloud_sync::MacSetup& mac) {
    const std::size_t n = mac.projects.size();
    return mac.mac_name + " \u00b7 " + std::to_string(n) + (n == 1 ? " project" : " projects") + " \u00b7 last seen " +
           local_clock(mac.saved_ms);
}

}  // namespace

// Stores and saves the new folder first. Then, only while sync is on, it publishes this computer's
// setup to that folder at once.
void Quillmesh::use_sync_folder(const std::string& path) {
    settings.sync_folder = path;
    save();
    if (icloud_sync) cloud_sync.publish(mac_setup(), settings.sync_folder, true);
}

// Collects the folder chooser's answer and does nothing until one is there. A failed chooser opens
// the typed-path field instead, seeded with the current folder. A picked path goes through
// use_sync_folder.
void Quillmesh::take_picked_sync_folder() {
    auto answer = take_picked(sync_picker_);
    if (!answer) return;
    if (answer->failure)
        typed_sync_folder = typed_path_after(*answer->failure, TypedPath::Wants::Folder, settings.sync_folder);
    else if (answer->path)
        use_sync_folder(*answer->path);
}

bool Quillmesh::settings_sync(const theme::Theme& t) {
    page_title(t.text, t.text_dim, "Sync", "The same Quillmesh on every computer you use.");

    section(t.text_faint, "Synced folder");
    // The switch edits a copy, so the comparison below sees the click and runs each transition
    // once, after the row is drawn.
    bool on = icloud_sync;
    settings_row(t, "Sync through a synced folder",
                 "Shares your project list and settings with your other computers that have this switch on.",
                 [&](RowControl& at) { return setting_toggle(at, t, on, "icloud_sync"); });
    if (on != icloud_sync) {
        if (on) {
            icloud_sync = true;
            // The backup is taken before sync starts, so this computer's setup is saved before
            // anything from another computer arrives.
            backup_state("icloud-on");
            icloud_joining = true;
            start_cloud_sync();
            cloud_sync.publish(mac_setup(), settings.sync_folder, true);
        } else {
            icloud_sync = false;
            // Turning sync off stops it and forgets the projects seen on other computers.
            cloud_sync.stop();
            other_mac_projects.clear();
        }
        // Saved for both directions, so the new state of the switch is written at once.
        save();
    }
    const std::string folder_text =
        settings.sync_folder.empty()
            ? "None chosen yet. Pick a folder that a sync tool (Syncthing, Nextcloud, Dropbox…) keeps the same "
              "on each of your computers."
            : settings.sync_folder;
    settings_row(t, "Folder", folder_text, [&](RowControl& at) {
        // A press while a chooser is still pending starts nothing. A new chooser also closes any
        // typed-path field left from an earlier failure.
        if (row_button(at, "Choose\u2026") && !sync_picker_) {
            typed_sync_folder.reset();
            sync_picker_ = std::make_shared<PickedFolder>();
            start_picker(sync_picker_, "folder chooser",
                         {action_services.folder_chooser, "--file-selection", "--directory",
                          "--title=Choose the synced folder"});
        }
        return false;
    });
    if (typed_sync_folder) {
        // The typed field stands in for the chooser after a failure. Cancelling closes it, and so
        // does entering a path, which also becomes the folder. A field that needs another frame
        // asks for a repaint.
        const TypedAnswer typed = typed_path_field(*typed_sync_folder, t, "Synced folder path", "/home/you/Sync");
        if (typed.cancelled || typed.path) typed_sync_folder.reset();
        if (typed.path) use_sync_folder(*typed.path);
        if (typed.wants_frame && repaint_) repaint_->request();
    }

    ImGui::Dummy(ImVec2(0, 4));
    text_line(
        "What travels: the project list (names, pins, colours) and settings like the skin, text sizes, "
        "models, sounds and voice. Your OpenAI key, window and tabs stay on each computer.",
        12, t.text_faint, true);
    text_line(
        "The project files don't go through the synced folder. A project missing on a computer shows in the "
        "sidebar under \"On your other computer\" with Get, which downloads it from GitHub.",
        12, t.text_faint, true);
    text_line(
        "Nothing is ever removed because of another computer. Before settings are taken from another "
        "computer, a backup of this computer's setup is saved.",
        12, t.text_faint, true);

    if (icloud_sync) {
        ImGui::Dummy(ImVec2(0, 8));
        section(t.text_faint, "Status");
        // An error wins over a last-sync time. With neither, the folder is still being reached.
        const auto [last_sync, error] = cloud_sync.status();
        if (error)
            text_line(*error, 12.5f, t.red, true);
        else if (last_sync)
            text_line("Shared at " + *last_sync + ".", 12.5f, t.text_dim);
        else
            text_line("Connecting to the synced folder\u2026", 12.5f, t.text_dim);

        // Fetched once for the frame, so the list and the empty check below see the same
        // computers.
        const std::vector<cloud_sync::MacSetup> others = cloud_sync.others();
        for (const cloud_sync::MacSetup& mac : others)
            text_line(other_computer_line(mac), 12.5f, t.text_dim);
        if (others.empty())
            text_line("No other computer yet. Turn this on in Quillmesh on your other computer too.", 12, t.text_faint,
                      true);
        if (!icloud_hidden.empty()) {
            const std::string label = hidden_button_label(icloud_hidden.size());
            // Names the row that the button's rectangle is recorded under in the placed-controls
            // list.
            set_placing_row(label);
            if (ImGui::Button(label.c_str())) {
                icloud_hidden.clear();
                save();
            }
            place_last_item("button");
        }
    }

    ImGui::Dummy(ImVec2(0, 8));
    const std::string backups_label = "Show backups in " + std::string(platform::kFileManagerName);
    set_placing_row(backups_label);
    if (ImGui::Button(backups_label.c_str())) {
        // Without a data directory the button does nothing. Otherwise the backups folder is
        // created first, so there is always a folder to open.
        if (auto dir = data_dir()) {
            const auto backups = *dir / "backups";
            make_dirs(backups);
            open_link(links::File{backups, std::nullopt, std::nullopt}, "default");
        }
    }
    place_last_item("button");
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Copies of this computer's setup, saved before sync changed anything");
    // Each change on this page is saved where it happens, so the window is never told of one.
    return false;
}

}  // namespace app
