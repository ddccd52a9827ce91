#pragma once
// The entries of the sidebar's project and tab menus, worked out from the row's facts; the
// drawing and the choices live in sidebar_menus.cpp.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/sidebar_model.h"

namespace app {

enum class ProjectChoice {
    Separator,
    TogglePin,
    ToggleMute,
    Colour,  // opens the colour submenu
    PickIcon,
    AutomaticIcon,
    GettingUpdates,  // shown disabled while a copy or update runs
    Pull,
    SeeChanges,
    ShowFolder,
    OpenInEditor,
    OpenProject,
    CloseProject,
    Remove,
};

struct ProjectEntry {
    ProjectChoice choice;
    std::string label;
    std::string editor{};  // the open_with key of OpenInEditor
    bool enabled = true;
    bool operator==(const ProjectEntry&) const = default;
};

// A project's git state as git sync reports it; absent until a check has run.
struct GitFacts {
    bool repository = false;
    bool linked = false;  // has an upstream
    std::size_t behind = 0;
    bool busy = false;  // a copy or update runs for the folder
};

struct ProjectMenuFacts {
    bool pinned = false, muted = false, closed = false;
    bool custom_icon = false;
    std::optional<GitFacts> git{};
    // Installed editors, in the menu's order: (open_with key, label).
    std::vector<std::pair<std::string, std::string>> editors{};
};

std::vector<ProjectEntry> project_menu_entries(const ProjectMenuFacts& facts);

// The editors of the menu in its order; `installed` tells whether one's command is on PATH.
std::vector<std::pair<std::string, std::string>> installed_editors(bool (*installed)(std::string_view));

struct TabEntry {
    TabAction action;
    std::string glyph, label;
    std::optional<std::string> shortcut;
    bool danger = false;
    bool operator==(const TabEntry&) const = default;
};

// The tab menu; a separator goes before the last (Close) row.
std::vector<TabEntry> tab_menu_entries(bool claude, bool agent);

}  // namespace app
