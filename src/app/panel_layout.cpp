/*
 * Lays out the window's panels. panel_places records which panels the settings ask for, and
 * fit_side_panels shrinks or drops the side panels so the middle keeps its least width.
 * panel_rects then cuts the taskbar, side panels and top bar from the window in that order and
 * leaves the rest as the central area.
 */
#include "app/panel_layout.h"

#include <algorithm>

#include "app/topbar_layout.h"

namespace app {

namespace {

// The panels squeezed into `room` down to their least widths, the explorer first; none when even
// those do not fit.
std::optional<SideWidths> squeeze(float room, SideWidths w) {
    const float least = (w.sidebar ? kSidebarMin : 0) + (w.explorer ? kExplorerMin : 0);
    if (least > room) return std::nullopt;
    float over = w.sidebar.value_or(0) + w.explorer.value_or(0) - room;
    // The explorer gives up its width above kExplorerMin first; the sidebar shrinks only by what
    // the explorer could not cover.
    for (auto [width, least_width] : {std::pair{&w.explorer, kExplorerMin}, std::pair{&w.sidebar, kSidebarMin}}) {
        if (over <= 0 || !*width) continue;
        const float cut = std::min(over, **width - least_width);
        **width -= cut;
        over -= cut;
    }
    return w;
}

}  // namespace

PanelPlaces panel_places(const PanelChoices& c) {
    PanelPlaces places;
    places.taskbar = c.retro || c.taskbar;
    if (!c.hide_sidebar) places.sidebar = c.sidebar_width;
    if (c.show_explorer) places.explorer = c.explorer_width;
    places.topbar_row = topbar_row_height(c.active_project);
    places.middle_least = c.middle_least;
    return places;
}

SideWidths fit_side_panels(float room, const SideWidths& chosen) {
    SideWidths w = chosen;
    if (w.sidebar) w.sidebar = std::clamp(*w.sidebar, kSidebarMin, kSidebarMax);
    if (w.explorer) w.explorer = std::clamp(*w.explorer, kExplorerMin, kExplorerMax);
    // Both panels if they fit at their least widths; else the explorer is dropped and the sidebar
    // tried alone; else neither shows.
    if (auto both = squeeze(room, w)) return *both;
    if (auto sidebar = squeeze(room, {w.sidebar, std::nullopt})) return *sidebar;
    return {};
}

PanelRects panel_rects(const gui::Rect& window, const PanelPlaces& places) {
    gui::PanelLayout layout(window);
    PanelRects r;
    if (places.taskbar) r.taskbar = layout.take_bottom(kTaskbarHeight);
    // The side panels get the window width minus what the middle must keep.
    const SideWidths side = fit_side_panels(window.width() - places.middle_least, {places.sidebar, places.explorer});
    if (side.sidebar) r.sidebar = layout.take_left(*side.sidebar);
    if (side.explorer) r.explorer = layout.take_left(*side.explorer);
    // The top bar spans what the side panels left, at least kTopbarMinRow tall plus its top
    // margin.
    r.topbar = layout.take_top(kTopbarMarginTop + std::max(places.topbar_row, kTopbarMinRow));
    r.central = layout.remaining();
    return r;
}

}  // namespace app
