// The terminal's context menu and its new-tab submenu. A choice copies, asks the pane to paste,
// or queues an action; every choice closes the whole menu.
#include <imgui.h>

#include <filesystem>
#include <system_error>

#include "app/context_menu.h"
#include "app/pane_menu_model.h"
#include "app/pane_parts.h"
#include "app/quillmesh.h"
#include "gui/focus.h"
#include "links/open.h"
#include "painters/painters.h"
#include "term/terminal.h"

namespace app {

namespace {

// The new-tab submenu of "Add pane"; true when a row was chosen.
bool new_tab_submenu(const theme::Theme& t, const MenuEntry& row, Actions& actions, std::uint64_t tab) {
    // Nothing to draw or end while the submenu row is closed.
    if (!submenu_row(t, row.glyph, row.label, "new-tab-menu")) return false;
    bool chosen = false;
    for (const NewTabEntry& e : new_tab_entries()) {
        // Each clicked row queues a NewTab for this pane's tab id, carrying the row's kind.
        if (!menu_item(t, e.glyph, e.label, e.shortcut, true, false)) continue;
        actions.push_back(Action::NewTab{tab, e.kind});
        chosen = true;
    }
    // The result is also returned so the caller ORs it into its own flag, and the outer menu
    // closes too.
    end_context_menu(chosen);
    return chosen;
}

// True only for a File link whose path is an existing directory; the error_code overload turns a
// missing or unreadable path into false instead of throwing.
bool is_folder(const links::Link& link) {
    const auto* file = std::get_if<links::File>(&link);
    std::error_code ec;
    return file && std::filesystem::is_directory(file->path, ec);
}

}  // namespace

// Through the window when there is one, else ImGui's own clipboard.
void Quillmesh::set_clipboard(const std::string& text) {
    if (window_)
        window_->set_clipboard_text(text);
    else
        ImGui::SetClipboardText(text.c_str());
}

// Returns true only when Paste was chosen: the pasting is left to the caller. Other rows write the
// clipboard here or queue an action.
bool Quillmesh::pane_menu(PaneContext& c) {
    const theme::Theme& t = c.theme;
    Tab& tab = c.tab;
    if (!begin_context_menu(gui::widget_id("pane-menu", tab.id).c_str(), input_)) return false;

    // Gathered only while the menu is open: the editor lookup reads PATH.
    MenuFacts facts;
    std::optional<std::string> selection = tab.terminal->selected_text();
    facts.has_selection = selection.has_value();
    facts.reading_aloud = reading_ && reading_->running();
    facts.claude = tab.kind == TabKind::Claude;
    facts.editor = links::editor_label(settings.open_with);
    if (tab.terminal->menu_link) {
        facts.link = tab.terminal->menu_link->link;
        facts.link_is_folder = is_folder(*facts.link);
    }

    bool paste = false, chosen = false;
    std::uint64_t id = tab.id;
    // Entries are drawn in model order; separators and the new-tab submenu are handled before
    // menu_item, so they never reach the switch.
    for (const MenuEntry& e : context_menu_entries(facts)) {
        if (e.choice == MenuChoice::Separator) {
            menu_separator(t);
            continue;
        }
        if (e.choice == MenuChoice::AddPane) {
            chosen |= new_tab_submenu(t, e, c.actions, id);
            continue;
        }
        if (!menu_item(t, e.glyph, e.label, e.shortcut, e.enabled, e.danger)) continue;
        chosen = true;
        switch (e.choice) {
            case MenuChoice::Copy:
                // The model enables Copy only when a selection exists, so this row is clickable
                // only with text in selection.
                set_clipboard(*selection);
                break;
            case MenuChoice::Paste:
                paste = true;
                break;
            case MenuChoice::ReadReply:
                c.actions.push_back(Action::ReadAloud{std::nullopt, id});
                break;
            case MenuChoice::ReadSelection:
                // The selected text travels with the action; ReadReply sends nullopt and leaves
                // the handler to find the reply.
                c.actions.push_back(Action::ReadAloud{selection, id});
                break;
            case MenuChoice::StopReading:
                c.actions.push_back(Action::StopReading{});
                break;
            case MenuChoice::Rename:
                c.actions.push_back(Action::Rename{id});
                break;
            case MenuChoice::Fork:
                c.actions.push_back(Action::Fork{id});
                break;
            case MenuChoice::ChatView:
                c.actions.push_back(Action::ToggleChatView{id});
                break;
            case MenuChoice::OpenProject:
                c.actions.push_back(Action::OpenProjectInEditor{id});
                break;
            case MenuChoice::OpenLink:
                // The model lists OpenLink and CopyLink only when facts.link is set.
                c.actions.push_back(Action::OpenLink{*facts.link});
                break;
            case MenuChoice::CopyLink:
                set_clipboard(links::text(*facts.link));
                break;
            case MenuChoice::Reveal:
                // Reveal is listed only in the model's non-URL branch, where the link is read as a
                // File.
                c.actions.push_back(Action::Reveal{std::get<links::File>(*facts.link).path.string()});
                break;
            case MenuChoice::CloseTab:
                c.actions.push_back(Action::CloseTab{id});
                break;
            // Listed only so the switch names every choice; both are handled above.
            case MenuChoice::Separator:
            case MenuChoice::AddPane:
                break;
        }
    }
    // Closes the whole menu when any row, a submenu row included, was chosen.
    end_context_menu(chosen);
    return paste;
}

}  // namespace app
