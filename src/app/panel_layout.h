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
    float middle_least = 0;  // the width the top bar needs; the side panels give way to keep it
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
    float middle_least = 0;       // see PanelPlaces
};
PanelPlaces panel_places(const PanelChoices& choices);

// The side panels' widths as drawn in `room`, the window's width less what the middle needs. The
// chosen widths while they fit; else the explorer gives way first, then the sidebar, each down to
// its least width; a panel whose least width does not fit even so is left out, the explorer first.
// The chosen widths themselves stay as they are, for a window that grows again.
struct SideWidths {
    std::optional<float> sidebar, explorer;
    bool operator==(const SideWidths&) const = default;
};
SideWidths fit_side_panels(float room, const SideWidths& chosen);

// Widths are clamped to their ranges and fitted beside the middle; the top bar row is kept to its
// minimum.
PanelRects panel_rects(const gui::Rect& window, const PanelPlaces& places);

}  // namespace app
