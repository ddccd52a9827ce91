// The window's panels, each a fixed window of its own; the central area takes what is left.
#include <imgui.h>

#include <algorithm>

#include "app/panel_layout.h"
#include "app/quillmesh.h"
#include "app/topbar_choice.h"
#include "app/topbar_layout.h"
#include "app/view_switch.h"
#include "theme/paint.h"

namespace app {

namespace {

constexpr gui::Color kRetroGrey = gui::Color::hex(0xc0c0c0);

// The 1-px border along the top bar's bottom edge.
void bottom_line(const gui::Rect& r, gui::Color color) {
    theme::fill_rect(ImGui::GetWindowDrawList(), {r.x0, r.y1 - 1, r.x1, r.y1}, color);
}

}  // namespace

PanelRects Quillmesh::panel_layout() const {
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    return panel_rects(content_, panel_places({.retro = theme().retro,
                                               .taskbar = settings.taskbar,
                                               .hide_sidebar = hide_sidebar,
                                               .show_explorer = show_explorer,
                                               .sidebar_width = sidebar_width,
                                               .explorer_width = explorer_width,
                                               .active_project = active < projects.size(),
                                               .middle_least = topbar_least_width(
                                                   view_switch_width(), new_tab_buttons_width(gap), gap)}));
}

void Quillmesh::panels(gui::FrameInput& input, Actions& actions) {
    const theme::Theme& t = theme();
    const PanelRects rects = panel_layout();
    above_taskbar_ = content_;
    if (rects.taskbar) above_taskbar_.y1 = rects.taskbar->y0;
    // A panel is as high as its strip, even below ImGui's smallest window.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));

    if (rects.taskbar) {
        gui::begin_panel("doors-taskbar", *rects.taskbar, t.retro ? kRetroGrey : t.panel);
        doors_taskbar(*rects.taskbar, actions);
        gui::end_panel();
    }
    if (rects.sidebar) {
        gui::begin_panel("sidebar", *rects.sidebar, t.panel);
        sidebar(*rects.sidebar);
        gui::end_panel();
    }
    if (rects.explorer) {
        gui::begin_panel("explorer", *rects.explorer, t.panel, 8);
        explorer_panel(input, *rects.explorer);
        gui::end_panel();
    }

    gui::begin_panel("topbar", rects.topbar, t.panel);
    bottom_line(rects.topbar, t.border);
    topbar({rects.topbar.x0 + kTopbarMarginLeft, rects.topbar.y0 + kTopbarMarginTop,
            std::max(rects.topbar.x0 + kTopbarMarginLeft, rects.topbar.x1 - kTopbarMarginRight), rects.topbar.y1},
           actions);
    gui::end_panel();

    gui::begin_panel("central", rects.central, gui::Color::transparent());
    central_area(rects.central, actions);
    gui::end_panel();

    // The side panels' edges go over every panel, so the panels on both sides leave them whole.
    if (rects.sidebar)
        gui::splitter("sidebar-edge", *rects.sidebar, gui::Edge::Right, sidebar_width, kSidebarMin, kSidebarMax);
    if (rects.explorer)
        gui::splitter("explorer-edge", *rects.explorer, gui::Edge::Right, explorer_width, kExplorerMin, kExplorerMax);
    ImGui::PopStyleVar();
}

}  // namespace app
