// Building the main struct when the window opens.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/data_dir.h"
#include "app/mac_id.h"
#include "app/quillmesh.h"
#include "app/state_store.h"
#include "update/version.h"

namespace app {

namespace {

// The release notes both uses of QUILLMESH_UPDATE_DEMO show.
constexpr const char* kDemoNotes =
    "## New\n- Board view: every agent as a card on a zoomable board\n- Soft finish sounds to choose from\n\n"
    "## Fixed\n- ⇧⌘2 makes a pane big again";

}  // namespace

Quillmesh::Quillmesh(gui::CreationContext& cc, std::optional<std::string> screenshot_path)
    : Quillmesh(cc, std::move(screenshot_path), Services::system()) {}

Quillmesh::Quillmesh(gui::CreationContext& cc, std::optional<std::string> screenshot_path, Services services)
    : services_(std::move(services)), window_(cc.window), repaint_(cc.repaint) {
    if (screenshot_path) screenshot_ = ScreenshotJob{*screenshot_path};
    // A screenshot run draws its frames back to back.
    if (screenshot_path && repaint_) repaint_->set_refresh({});
    explorer.clock = services_.clock;
    // Files opened from the changes window tell a failing editor as every other link does.
    changes.opener = [this](const links::Link& link, std::string_view open_with) { open_link(link, open_with); };
    start_up(screenshot_path.has_value());
}

Quillmesh::~Quillmesh() = default;

void Quillmesh::adopt_early_terminals(std::shared_ptr<EarlyTerminals> early) {
    if (!early || screenshot_mode()) return;
    early->attach(repaint_);
    early_terminals_ = std::move(early);
}

void Quillmesh::start_up(bool screenshot) {
    // The saved state; screenshot mode never touches the data folder.
    SaveFile saved;
    if (!screenshot) {
        data_dir_ = data_dir();
        if (data_dir_) {
            remove_stale_state_tmp(*data_dir_);
            LoadedState loaded = load_state(*data_dir_, now_ms());
            saved = std::move(loaded.file);
            may_save_ = loaded.may_save;
            state_problem = state_notice(*data_dir_, loaded);
            if (state_problem) std::fprintf(stderr, "[state] %s\n", state_problem->text.c_str());
            writer_ = std::make_unique<StateWriter>(*data_dir_);
        }
    }

    for (const auto& project : saved.projects) projects.push_back(Project::from_save(project));
    next_id = std::max<std::uint64_t>(saved.next_id, 1);

    if (!screenshot && services_.start_workers) workers = services_.start_workers();
    // A tool call is answered in the frame its arrival asks for.
    if (workers)
        workers->on_call([repaint = std::weak_ptr<gui::Repaint>(repaint_)] {
            if (auto r = repaint.lock()) r->request();
        });
    project_icons = project_icon::ProjectIcons({data_dir_ ? std::optional(*data_dir_ / "project-icons") : std::nullopt,
                                                services_.make_texture, [repaint = repaint_] {
                                                    if (repaint) repaint->request();
                                                }});
    if (services_.agent_tools) agents = agents::Agents(*services_.agent_tools);
    if (!services_.git_checker) git_sync.without_worker();

    last_save = last_binding = last_other_macs = now();

    mac_id = mac_id_for(saved.mac_id, services_.new_uuid ? services_.new_uuid() : std::nullopt, now_ms());

    settings = std::move(saved.settings);
    active = std::size_t(std::min<std::uint64_t>(saved.active, SIZE_MAX));
    hide_sidebar = saved.hide_sidebar;
    rows = saved.rows;
    show_explorer = saved.show_explorer;
    icons = std::move(saved.icons);
    settings_ms = saved.settings_ms;
    icloud_hidden = std::move(saved.icloud_hidden);
    icloud_sync = !screenshot && saved.icloud_sync;

    if (screenshot) apply_screenshot_settings();
    shared_bytes_ = shared_settings_json();

    if (active >= projects.size()) active = 0;
    // Keys typed right after start go to the tab on screen.
    if (active < projects.size() && !projects[active].closed &&
        projects[active].active_tab < projects[active].tabs.size())
        focus_request = projects[active].tabs[projects[active].active_tab].id;

    // Tab ids never repeat while the state file lives.
    for (const auto& project : projects) {
        std::uint64_t largest = 0;
        for (const auto& tab : project.tabs) largest = std::max(largest, tab.id);
        if (largest < UINT64_MAX) next_id = std::max(next_id, largest + 1);
    }

    if (screenshot) load_demo();

    // Where updates come from; a downloaded update leaves its notes where the next start takes them.
    update::Config updates_from = services_.updates.value_or(update::Config::system(std::nullopt));
    updates_from.notes_folder = data_dir_;
    const std::string running = updates_from.running_version;
    if (!screenshot && settings.last_version != running) {
        if (data_dir_) updates.whats_new = update::take_whats_new(*data_dir_, running);
        settings.last_version = running;
        save();
    }

    // The other computers hear of this one at once, not only after the first save.
    if (icloud_sync) cloud_sync.publish(mac_setup(), settings.sync_folder, false);
    if (!screenshot) updater = update::Updater(std::move(updates_from));
    // The update the last run was to install is still not there: this start says why.
    if (!screenshot && data_dir_)
        if (auto error = update::take_install_failure(*data_dir_)) {
            std::string sentence = update::install_failed_sentence(*error, running);
            updater.set(update::Failed{sentence});
            show_notice(std::move(sentence));
        }

    if (const char* demo = std::getenv("QUILLMESH_UPDATE_DEMO")) update::demo(updater, updates, demo, kDemoNotes, running);
}

void Quillmesh::on_exit() {
    // The call's transcript goes to the writer first: the wait below drains both.
    end_call_at_quit();
    end_renames();  // a name being typed is the tab's
    save();
    wait_for_saves();
    if (updates.staged_update && !screenshot_mode()) {
        update::Staged staged = std::move(*updates.staged_update);
        updates.staged_update.reset();
        if (auto message = updater.install(staged.app_path, staged.relaunch)) {
            std::cerr << "[update] install failed, keeping the current version: " << *message << "\n";
            if (data_dir_) update::leave_install_failure(*data_dir_, *message);
        }
    }
    if (reading_) reading_->stop();
    end_children();
}

}  // namespace app
