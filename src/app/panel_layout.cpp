#include "app/panel_layout.h"

#include <algorithm>

#include "app/topbar_layout.h"

namespace app {

PanelPlaces panel_places(const PanelChoices& c) {
    PanelPlaces places;
    places.taskbar = c.retro || c.taskbar;
    if (!c.hide_sidebar) places.sidebar = c.sidebar_width;
    if (c.show_explorer) places.explorer = c.explorer_width;
    places.topbar_row = topbar_row_height(c.active_project);
    return places;
}

PanelRects panel_rects(const gui::Rect& window, const PanelPlaces& places) {
    gui::PanelLayout layout(window);
    PanelRects r;
    if (places.taskbar) r.taskbar = layout.take_bottom(kTaskbarHeight);
    if (places.sidebar) r.sidebar = layout.take_left(std::clamp(*places.sidebar, kSidebarMin, kSidebarMax));
    if (places.explorer) r.explorer = layout.take_left(std::clamp(*places.explorer, kExplorerMin, kExplorerMax));
    r.topbar = layout.take_top(kTopbarMarginTop + std::max(places.topbar_row, kTopbarMinRow));
    r.central = layout.remaining();
    return r;
}

}  // namespace app
