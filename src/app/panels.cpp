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

// The 1-px border a side or top panel draws along one edge.
void edge_line(const gui::Rect& r, bool right, gui::Color color) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    gui::Rect line = right ? gui::Rect{r.x1 - 1, r.y0, r.x1, r.y1} : gui::Rect{r.x0, r.y1 - 1, r.x1, r.y1};
    theme::fill_rect(dl, line, color);
}

// The edge of a side panel drawn `drawn` wide, where a narrow window may draw it narrower than
// `chosen`. A drag starts from what is drawn and the choice follows the pointer from there; a
// press that does not move changes no choice.
void side_splitter(const char* id, const gui::Rect& drawn, float& chosen, float min, float max) {
    float ignored = chosen;
    if (!gui::splitter(id, drawn, gui::Edge::Right, ignored, min, max)) return;
    ImGuiStorage* kept = ImGui::GetStateStorage();
    const ImGuiID start = ImGui::GetID(id);
    if (ImGui::IsItemActivated()) kept->SetFloat(start, drawn.width());
    const float moved = ImGui::GetMouseDragDelta(ImGuiMouseButton_Left, 0).x;
    if (moved != 0) chosen = std::clamp(kept->GetFloat(start, drawn.width()) + moved, min, max);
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
        edge_line(*rects.sidebar, true, t.border);
        sidebar(*rects.sidebar);
        side_splitter("##sidebar-edge", *rects.sidebar, sidebar_width, kSidebarMin, kSidebarMax);
        gui::end_panel();
    }
    if (rects.explorer) {
        gui::begin_panel("explorer", *rects.explorer, t.panel, 8);
        edge_line(*rects.explorer, true, t.border);
        explorer_panel(input, *rects.explorer);
        side_splitter("##explorer-edge", *rects.explorer, explorer_width, kExplorerMin, kExplorerMax);
        gui::end_panel();
    }

    gui::begin_panel("topbar", rects.topbar, t.panel);
    edge_line(rects.topbar, false, t.border);
    topbar({rects.topbar.x0 + kTopbarMarginLeft, rects.topbar.y0 + kTopbarMarginTop,
            std::max(rects.topbar.x0 + kTopbarMarginLeft, rects.topbar.x1 - kTopbarMarginRight), rects.topbar.y1},
           actions);
    gui::end_panel();

    gui::begin_panel("central", rects.central, gui::Color::transparent());
    central_area(rects.central, actions);
    gui::end_panel();
    ImGui::PopStyleVar();
}

}  // namespace app
