#pragma once
// The Shortcuts page: a read-only table of the keys that work anywhere in the window, with key
// caps made by the same helper as every other label of a shortcut.
#include <string>
#include <vector>

#include "theme/theme.h"

namespace app {

struct ShortcutListing {
    std::string group;  // "Tabs", "Layout", "Working", "App"
    std::string label;
    std::vector<std::string> caps;
};

// The table in its order.
const std::vector<ShortcutListing>& shortcut_listing();

// Draws the page; it edits nothing, so it always returns false.
bool settings_shortcuts(const theme::Theme& t);

}  // namespace app
