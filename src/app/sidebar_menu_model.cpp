/*
 * Turns facts about a project or tab into plain lists of menu rows, without drawing anything;
 * sidebar_menus.cpp walks these lists and draws each row. project_menu_entries picks labels and
 * optional rows from the pin, mute, icon, git, editor and closed facts. installed_editors filters
 * a fixed editor table through a predicate the caller supplies. tab_menu_entries builds the tab
 * rows with their glyphs and shortcut labels, and the Close row's label depends on whether the tab
 * is an agent.
 */
#include "app/sidebar_menu_model.h"

#include <GLFW/glfw3.h>

#include <array>

#include "gui/shortcut.h"
#include "platform/wording.h"

namespace app {

std::vector<ProjectEntry> project_menu_entries(const ProjectMenuFacts& f) {
    using C = ProjectChoice;
    std::vector<ProjectEntry> out;
    out.push_back({C::TogglePin, f.pinned ? "Unpin" : "Pin to top"});
    out.push_back({C::ToggleMute, f.muted ? "Unmute (sound and notes on)" : "Mute (no sound or notes)"});
    out.push_back({C::Colour, "Colour"});
    out.push_back({C::PickIcon, "Change icon…"});
    if (f.custom_icon) out.push_back({C::AutomaticIcon, "Use automatic icon"});
    // The update rows need a repository with an upstream that is behind. While a copy or update
    // runs, a disabled "Getting updates…" row takes Pull's place.
    if (f.git && f.git->repository && f.git->linked && f.git->behind > 0) {
        out.push_back({C::Separator, ""});
        if (f.git->busy) {
            out.push_back({C::GettingUpdates, "Getting updates…", "", false});
        } else {
            std::size_t n = f.git->behind;
            // Plural example: a `behind` of 1 gives "Get 1 update from GitHub…", and a `behind` of
            // 3 gives "Get 3 updates from GitHub…".
            out.push_back({C::Pull, "Get " + std::to_string(n) + " update" + (n == 1 ? "" : "s") + " from GitHub…"});
        }
    }
    // Unlike Pull, this row needs only a repository, with no upstream and no commits behind.
    if (f.git && f.git->repository) out.push_back({C::SeeChanges, "See changes…"});
    out.push_back({C::Separator, ""});
    out.push_back({C::ShowFolder, "Show in " + std::string(platform::kFileManagerName)});
    // One row per installed editor, in the given order; the open_with key travels in the entry's
    // editor field.
    for (const auto& [key, label] : f.editors) out.push_back({C::OpenInEditor, "Open in " + label, key});
    out.push_back({C::Separator, ""});
    // Exactly one of Open project and Close project appears, chosen by the closed flag.
    if (f.closed)
        out.push_back({C::OpenProject, "Open project"});
    else
        out.push_back({C::CloseProject, "Close project (stop its agents)"});
    out.push_back({C::Remove, "Remove from list"});
    return out;
}

std::vector<std::pair<std::string, std::string>> installed_editors(bool (*installed)(std::string_view)) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kEditors = {{
        {"cursor", "Cursor"},
        {"vscode", "VS Code"},
        {"zed", "Zed"},
        {"sublime", "Sublime Text"},
    }};
    std::vector<std::pair<std::string, std::string>> out;
    // The predicate is called once per table entry, and the table's order is kept.
    for (const auto& [key, label] : kEditors)
        if (installed(key)) out.emplace_back(key, label);
    return out;
}

std::vector<TabEntry> tab_menu_entries(bool claude, bool agent) {
    using gui::Shortcut;
    std::vector<TabEntry> out;
    out.push_back({TabAction::Open, "→", "Open", std::nullopt});
    out.push_back({TabAction::Rename, "✎", "Rename", gui::shortcut_label(Shortcut::named(GLFW_KEY_F2))});
    if (claude) out.push_back({TabAction::Fork, "⑂", "Fork", gui::shortcut_label(Shortcut::key('d'))});
    out.push_back({TabAction::Restart, "↻", "Restart", std::nullopt});
    out.push_back({TabAction::MarkRead, "✓", "Mark as read", std::nullopt});
    // Close is pushed last and marked danger; tab_menu draws a separator before it by matching its
    // action.
    out.push_back({TabAction::Close, "✕", agent ? "Close agent" : "Close terminal",
                   gui::shortcut_label(Shortcut::key('w')), true});
    return out;
}

}  // namespace app
