#pragma once
// The entries of a pane's context menu and of its new-tab submenu, worked out from what the pane
// knows this frame; the drawing and the choices live in pane_menus.cpp.
#include <optional>
#include <string>
#include <vector>

#include "app/save_file.h"
#include "links/links.h"

namespace app {

enum class MenuChoice {
    Separator,
    AddPane,  // opens the new-tab submenu
    Copy,
    Paste,
    ReadReply,
    ReadSelection,
    StopReading,
    Rename,
    Fork,
    ChatView,
    OpenProject,
    OpenLink,
    CopyLink,  // the link's text, for an address or a path
    Reveal,
    CloseTab,
};

struct MenuEntry {
    MenuChoice choice;
    std::string glyph;
    std::string label;
    std::optional<std::string> shortcut;
    bool enabled = true;
    bool danger = false;

    bool operator==(const MenuEntry&) const = default;
};

struct MenuFacts {
    bool has_selection = false;
    bool reading_aloud = false;  // the read-aloud process still runs
    bool claude = false;
    std::string editor{};               // the editor label of the open_with setting
    std::optional<links::Link> link{};  // under the last secondary click
    bool link_is_folder = false;        // a file link naming an existing folder
};

std::vector<MenuEntry> context_menu_entries(const MenuFacts& facts);

struct NewTabEntry {
    std::string glyph, label, shortcut;
    TabKind kind;
};
std::vector<NewTabEntry> new_tab_entries();

}  // namespace app
