// The shortcut pass of the frame: the changes window and the palette first, then every other
// shortcut's press is read, and only then are their effects carried out, in a fixed order.

#include "app/quillmesh.h"
#include "app/tab_focus.h"
#include "app/term_size.h"
#include "gui/modal.h"
#include "shortcut_keys/shortcut_keys.h"

namespace app {

namespace {

// What still acts while a window is in front of the tabs: the key that closes that window,
// quitting (which asks above it) and hiding the whole window. Nothing reaches the tabs behind.
ShortcutKeys in_front_of_the_tabs(const ShortcutKeys& k, bool settings_in_front) {
    ShortcutKeys kept;
    kept.settings = k.settings && settings_in_front;
    kept.quit = k.quit;
    kept.hide = k.hide;
    return kept;
}

}  // namespace

void Quillmesh::shortcuts(gui::FrameInput& input) {
    // The changes window and the palette read their own keys below; any other window in front
    // takes every shortcut's press, so none reaches its fields either.
    if (!changes.open && !palette.open && window_in_front()) {
        const std::string top = gui::top_modal();
        const bool settings_in_front = settings_open && (top.empty() || top == kSettingsModal);
        shortcut_effects(in_front_of_the_tabs(take_all_shortcuts(input), settings_in_front));
        return;
    }
    if (take_every(input, keys::changes(), true)) {
        if (changes.open)
            changes.open = false;
        else
            open_changes(active);
    }
    if (changes.open) return;
    if (take_every(input, keys::palette(), true)) {
        palette.toggle();
        start_menu_open = false;
    }
    if (palette.open) return;
    shortcut_effects(read_shortcut_keys(input));
}

std::optional<std::uint64_t> Quillmesh::target_tab() const {
    if (auto at_hand = tab_at_hand()) return at_hand;
    std::vector<std::uint64_t> visible = visible_tab_ids();
    if (visible.empty()) return std::nullopt;
    return visible.front();
}

void Quillmesh::shortcut_effects(const ShortcutKeys& k) {
    if (k.project_position && *k.project_position < projects.size()) {
        select_project(*k.project_position);
        save();
    }

    if (k.new_codex && !projects.empty())
        new_tab(TabKind::Codex);
    else if (k.new_shell)
        new_tab(TabKind::Shell);
    else if (k.new_claude) {
        if (projects.empty())
            open_project_dialog();
        else
            new_tab(TabKind::Claude);
    }
    if (k.close)
        if (auto target = target_tab()) close_tab(*target);
    if (k.open_project) open_project_dialog();

    std::optional<std::uint64_t> target = k.fork || k.rename || k.maximize ? target_tab() : std::nullopt;
    if (target) show_card_at_hand(*target);
    if (k.fork && target) fork_tab(*target);
    if (k.rename && target)
        if (Tab* tab = find_tab(*target)) tab->rename = tab->display_title();
    if (k.maximize && target) toggle_big(*target);
    if (k.mark_read)
        for (Project& project : projects)
            for (Tab& tab : project.tabs) tab.unseen_finish = false;
    if (k.settings) {
        settings_open = !settings_open;
        if (!settings_open) voice_key_message.reset();  // closing forgets the call page's note
    }
    if (k.quit) {
        if (settings.confirm_quit && !screenshot_mode()) {
            quit_dialog = true;
        } else {
            quit_confirmed = true;
            if (window_) window_->close();
        }
    }
    if (k.hide && window_) window_->minimize();
    if (k.sidebar) hide_sidebar = !hide_sidebar;
    if (k.explorer) {
        show_explorer = !show_explorer;
        save();
    }
    if (k.find_file) {
        if (!show_explorer) {
            show_explorer = true;
            save();
        }
        explorer.focus_search = true;
    }
    if (k.mute && call) call->toggle_mute();
    if (k.text_size) settings.term_size = term_size_step(settings.term_size, k.text_size);
    if (auto at_hand = k.message_box ? tab_at_hand() : std::nullopt)
        if (Tab* tab = find_tab(*at_hand)) {
            show_card_at_hand(tab->id);
            tab->compose = true;
            compose_focus = !compose_focus;
            // The pane keeps this every frame; doing it now lets this frame's keys follow.
            keep_tab_focus(tab->id, compose_focus);
        }

    if (active >= projects.size()) return;
    Project& project = projects[active];
    if (k.grid) {
        project.grid = !project.grid;
        project.canvas = false;
        maximized.reset();
    }
    if (k.tab_position && !k.project_position && *k.tab_position < project.tabs.size()) {
        project.active_tab = *k.tab_position;
        maximized.reset();
        hand_keys_to(project.tabs[project.active_tab].id);
    }
    if (k.tab_step && !project.tabs.empty()) {
        auto n = std::ptrdiff_t(project.tabs.size());
        project.active_tab = std::size_t(((std::ptrdiff_t(project.active_tab) + k.tab_step) % n + n) % n);
        const std::uint64_t id = project.tabs[project.active_tab].id;
        // A big pane stays big, showing the tab stepped to: the keys go only to a tab on screen.
        if (maximized && project.find_tab(*maximized)) maximized = id;
        hand_keys_to(id);
    }
}

}  // namespace app
