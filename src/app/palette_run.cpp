// The palette in the frame: its list for this frame, its window, and the chosen command, which
// runs at once. Commands that a shortcut also gives run through the shortcut's own effects.
#include <algorithm>

#include "app/overloaded.h"
#include "app/palette_command.h"
#include "app/quillmesh.h"
#include "shortcut_keys/shortcut_keys.h"

namespace app {

// The list is rebuilt each frame the palette is open, so its rows follow the current tabs and
// projects, and the chosen index is read from the same list the palette was shown.
void Quillmesh::palette_step(gui::FrameInput& input, Actions& actions) {
    if (!palette.open) return;
    Commands list = palette_commands();
    if (auto chosen = palette.show(input, theme(), list.items, content_)) run_command(list.commands[*chosen], actions);
}

void Quillmesh::run_command(const Cmd& command, Actions& actions) {
    // The target tab is found once, before any effect runs, so every branch that uses it acts on
    // the same tab.
    const std::optional<std::uint64_t> target = target_tab();
    // The effect of one shortcut, as if only its key had been pressed.
    const auto press = [&](bool ShortcutKeys::*key) {
        // Sets only the member named by the member pointer and hands the struct to
        // shortcut_effects.
        ShortcutKeys k;
        k.*key = true;
        shortcut_effects(k);
    };
    const auto step = [&](int ShortcutKeys::*key, int by) {
        ShortcutKeys k;
        // The same for counted shortcuts: SwitchTab{-1} gives tab_step -1.
        k.*key = by;
        shortcut_effects(k);
    };
    std::visit(Overloaded{
                   [&](const Cmd::NewTab& c) {
                       // A new tab is made directly rather than through a shortcut, and only when
                       // a project exists.
                       if (!projects.empty()) new_tab(c.kind);
                   },
                   [&](const Cmd::Fork&) { press(&ShortcutKeys::fork); },
                   [&](const Cmd::Rename&) { press(&ShortcutKeys::rename); },
                   [&](const Cmd::Restart&) {
                       if (target) actions.push_back(Action::Restart{*target});
                   },
                   [&](const Cmd::CloseTab&) { press(&ShortcutKeys::close); },
                   [&](const Cmd::SwitchTab& c) { step(&ShortcutKeys::tab_step, c.step); },
                   [&](const Cmd::MarkAllRead&) { press(&ShortcutKeys::mark_read); },
                   [&](const Cmd::SetView& c) {
                       if (active >= projects.size()) return;
                       // Board sets canvas, Grid sets grid and Tabs clears both, so this branch
                       // never leaves both flags set.
                       projects[active].canvas = c.view == Cmd::View::Board;
                       projects[active].grid = c.view == Cmd::View::Grid;
                       // Any maximised pane is dropped before the view change is saved.
                       maximized.reset();
                       save();
                   },
                   [&](const Cmd::ToggleBig&) { press(&ShortcutKeys::maximize); },
                   [&](const Cmd::ToggleSidebar&) { press(&ShortcutKeys::sidebar); },
                   [&](const Cmd::ToggleFiles&) { press(&ShortcutKeys::explorer); },
                   [&](const Cmd::TextSize& c) { step(&ShortcutKeys::text_size, c.step > 0 ? +1 : -1); },
                   [&](const Cmd::OpenProject&) { press(&ShortcutKeys::open_project); },
                   [&](const Cmd::FindFile&) { press(&ShortcutKeys::find_file); },
                   [&](const Cmd::ShowChanges&) { open_changes(active); },
                   [&](const Cmd::MessageBox&) {
                       if (!target) return;
                       // A target whose tab is no longer found gets no message box, but focus is
                       // still asked for.
                       if (Tab* tab = find_tab(*target)) tab->compose = true;
                       actions.push_back(Action::FocusCompose{*target});
                   },
                   [&](const Cmd::ChatView&) {
                       if (target) toggle_chat_view(*target);
                   },
                   [&](const Cmd::GoToTab& c) {
                       maximized.reset();
                       actions.push_back(Action::FocusTerminal{c.tab});
                   },
                   [&](const Cmd::GoToProject& c) {
                       // The index was fixed when the list was built; one past the current end is
                       // ignored.
                       if (c.index >= projects.size()) return;
                       select_project(c.index);
                       save();
                   },
                   [&](const Cmd::SetSkin& c) {
                       settings.theme = c.theme;
                       save();
                   },
                   [&](const Cmd::OpenSettings& c) {
                       // Only the page and open flag change; nothing is saved.
                       settings_page = c.page;
                       settings_open = true;
                   },
                   [&](const Cmd::MuteCall&) { press(&ShortcutKeys::mute); },
                   [&](const Cmd::Hide&) { press(&ShortcutKeys::hide); },
                   [&](const Cmd::Quit&) { press(&ShortcutKeys::quit); },
               },
               command.kind);
}

}  // namespace app
