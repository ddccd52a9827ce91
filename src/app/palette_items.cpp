// The palette's commands for the current state: fixed rows, then one per tab, project, skin,
// settings page, and the window's own.
#include "app/palette_command.h"
#include "app/quillmesh.h"
#include "gui/shortcut.h"
#include "shortcut_keys/shortcut_keys.h"

namespace app {

namespace {

using Caps = std::vector<std::string>;

// Key caps for one shortcut, so that each row's keys can be built inline.
Caps caps(const gui::Shortcut& s) { return key_caps(s); }

// The settings pages in palette order with their row labels; only Appearance is later given a
// shortcut's caps.
constexpr std::pair<SettingsPage, const char*> kPages[] = {
    {SettingsPage::Appearance, "Appearance"},
    {SettingsPage::Agents, "Agents"},
    {SettingsPage::Notifications, "Notifications"},
    {SettingsPage::VoiceCall, "Voice call"},
    {SettingsPage::Shortcuts, "Shortcuts"},
    {SettingsPage::Sync, "Sync"},
    {SettingsPage::Updates, "Updates"},
};

}  // namespace

// Pushes the item and its command together, so index i in items always matches index i in
// commands; palette_step runs the command at the index the palette returns.
void Quillmesh::command_items(Commands& list, std::string_view group, std::string_view label, const Caps& keys,
                              Cmd command) {
    list.items.push_back({std::string(label), keys, std::string(group)});
    list.commands.push_back(std::move(command));
}

Commands Quillmesh::palette_commands() const {
    Commands l;
    // Rows that act on a tab or project are listed only when at least one project exists; the
    // sidebar, files, text size and open-project rows and the rows at the end are always listed.
    const bool any = !projects.empty();
    const auto add = [&](bool present, const char* group, const char* label, const Caps& keys, Cmd command) {
        if (present) command_items(l, group, label, keys, std::move(command));
    };
    add(any, "Agents", "New Claude agent", caps(keys::new_claude()), Cmd::NewTab{TabKind::Claude});
    add(any, "Agents", "New Codex agent", caps(keys::new_codex()), Cmd::NewTab{TabKind::Codex});
    add(any, "Agents", "New terminal", caps(keys::new_shell()), Cmd::NewTab{TabKind::Shell});
    add(any, "Agents", "Fork tab (copy its conversation)", caps(keys::fork()), Cmd::Fork{});
    add(any, "Agents", "Rename tab", caps(keys::rename()), Cmd::Rename{});
    // Rows given {} show no key caps.
    add(any, "Agents", "Restart this agent", {}, Cmd::Restart{});
    add(any, "Agents", "Close tab", caps(keys::close_tab()), Cmd::CloseTab{});
    add(any, "Agents", "Next tab", caps(keys::next_tab()), Cmd::SwitchTab{+1});
    add(any, "Agents", "Previous tab", caps(keys::previous_tab()), Cmd::SwitchTab{-1});
    add(any, "Agents", "Mark everything as read", caps(keys::mark_read()), Cmd::MarkAllRead{});
    add(any, "View", "Tabs: one agent at a time", caps(keys::grid()), Cmd::SetView{Cmd::View::Tabs});
    // Both the Tabs and Grid rows carry the grid shortcut's caps; each still sets its own view
    // when chosen.
    add(any, "View", "Grid: every agent at once", caps(keys::grid()), Cmd::SetView{Cmd::View::Grid});
    add(any, "View", "Board: agents as cards", {}, Cmd::SetView{Cmd::View::Board});
    add(any, "View", "Make this pane big / back", caps(keys::maximize()), Cmd::ToggleBig{});
    add(true, "View", "Show or hide the sidebar", caps(keys::sidebar()), Cmd::ToggleSidebar{});
    add(true, "View", "Show or hide the files", caps(keys::explorer()), Cmd::ToggleFiles{});
    add(true, "View", "Terminal text bigger", caps(keys::bigger()), Cmd::TextSize{+1.0f});
    add(true, "View", "Terminal text smaller", caps(keys::smaller()), Cmd::TextSize{-1.0f});
    add(true, "Project", "Open a project folder…", caps(keys::open_project()), Cmd::OpenProject{});
    add(any, "Project", "Find a file by name…", caps(keys::find_file()), Cmd::FindFile{});
    add(any, "Project", "See what changed (git changes)", caps(keys::changes()), Cmd::ShowChanges{});
    add(any, "Project", "Message box (Hebrew right-to-left)", caps(keys::message_box()), Cmd::MessageBox{});
    add(any, "Project", "Chat View on or off (Claude tabs)", {}, Cmd::ChatView{});

    // Tab rows come only from the active project, and only when active indexes a real project. The
    // first nine tabs (i from 0 to 8) get the numbered tab shortcut's caps, later ones none.
    if (active < projects.size()) {
        const std::vector<Tab>& tabs = projects[active].tabs;
        for (std::size_t i = 0; i < tabs.size(); ++i)
            command_items(l, "Go to tab", "Tab: " + tabs[i].display_title(), i < 9 ? caps(keys::tab(i)) : Caps{},
                          Cmd::GoToTab{tabs[i].id});
    }
    // Each project row stores its index as it is when the list is built.
    for (std::size_t i = 0; i < projects.size(); ++i)
        command_items(l, "Go to project", "Project: " + projects[i].name, i < 9 ? caps(keys::project(i)) : Caps{},
                      Cmd::GoToProject{i});
    // One row per theme name, in the order kAllThemeNames holds them.
    for (theme::ThemeName name : theme::kAllThemeNames)
        command_items(l, "Skin", "Skin: " + std::string(theme::label(name)), {}, Cmd::SetSkin{name});
    for (const auto& [page, name] : kPages)
        command_items(l, "Settings", std::string("Settings: ") + name,
                      page == SettingsPage::Appearance ? caps(keys::settings()) : Caps{}, Cmd::OpenSettings{page});
    // These last three rows follow every tab, project, skin and settings row, so they always end
    // the list.
    command_items(l, "App", "Mute the call", caps(keys::mute()), Cmd::MuteCall{});
    command_items(l, "App", "Hide Quillmesh", caps(keys::hide()), Cmd::Hide{});
    command_items(l, "App", "Quit Quillmesh", caps(keys::quit()), Cmd::Quit{});
    return l;
}

}  // namespace app
