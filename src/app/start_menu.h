#pragma once
// The retro start menu's entries and geometry, apart from drawing them.
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "gui/layout.h"

namespace app {

enum class StartChoice { NewClaude, NewCodex, NewShell, FindFile, SeeChanges, Settings, NormalLook, ShutDown };

struct StartEntry {
    std::string_view glyph, label;  // both empty: a separator
    StartChoice choice = StartChoice::NewClaude;
    bool separator() const { return label.empty(); }
};

inline constexpr std::array<StartEntry, 10> kStartEntries = {{
    {"✳", "New Claude agent", StartChoice::NewClaude},
    {"◎", "New Codex agent", StartChoice::NewCodex},
    {">_", "New terminal", StartChoice::NewShell},
    {},
    {"⌕", "Find a file...", StartChoice::FindFile},
    {"±", "See changes...", StartChoice::SeeChanges},
    {"⚙", "Settings...", StartChoice::Settings},
    {},
    {"◐", "Back to the normal look", StartChoice::NormalLook},
    {"⏻", "Shut Down...", StartChoice::ShutDown},
}};

struct StartMenuLayout {
    gui::Rect menu, band;
    std::array<gui::Rect, kStartEntries.size()> rows;  // separators included
};

// 230 × 262 above the taskbar at the content rectangle's bottom-left, over the bar's top pixel.
StartMenuLayout start_menu_layout(const gui::Rect& content);

// A press there closes the menu: outside it, except on the start button's corner of the taskbar,
// where the button toggles the menu itself.
bool press_closes_start_menu(const gui::Rect& content, const gui::Rect& menu, float x, float y);

}  // namespace app
