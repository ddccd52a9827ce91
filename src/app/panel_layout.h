#pragma once
// Where the window's panels go: the taskbar along the bottom, the sidebar and the explorer on the
// left, the top bar above what is left, and the central area in the rest.
#include <optional>

#include "gui/layout.h"

namespace app {

inline constexpr float kTaskbarHeight = 32.0f;
inline constexpr float kSidebarMin = 170.0f, kSidebarMax = 360.0f;
inline constexpr float kExplorerMin = 160.0f, kExplorerMax = 420.0f;
inline constexpr float kSidebarStart = 224.0f, kExplorerStart = 230.0f;  // a window opens with these
// The top bar's row is at least this high; the panel adds its 8-px top margin.
inline constexpr float kTopbarMinRow = 20.0f;
inline constexpr float kTopbarMarginTop = 8.0f;
inline constexpr float kTopbarMarginLeft = 12.0f, kTopbarMarginRight = 10.0f;

struct PanelPlaces {
    bool taskbar = false;
    std::optional<float> sidebar;   // width, when shown
    std::optional<float> explorer;  // width, when shown
    float topbar_row = kTopbarMinRow;
};

struct PanelRects {
    std::optional<gui::Rect> taskbar, sidebar, explorer;
    gui::Rect topbar, central;
};

// What decides where the panels go.
struct PanelChoices {
    bool retro = false;    // the retro skin, which always has its taskbar
    bool taskbar = false;  // the settings ask for the taskbar
    bool hide_sidebar = false, show_explorer = false;
    float sidebar_width = kSidebarStart, explorer_width = kExplorerStart;
    bool active_project = false;  // the top bar has its two rows
};
PanelPlaces panel_places(const PanelChoices& choices);

// Widths are clamped to their ranges; the top bar row to its minimum.
PanelRects panel_rects(const gui::Rect& window, const PanelPlaces& places);

}  // namespace app
