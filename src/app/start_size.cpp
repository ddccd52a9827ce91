// The grid a tab's terminal starts on: that of its pane in the layout its project shows now. A
// tab not on screen takes the size it would have when shown there.
#include "app/start_size.h"

#include <algorithm>
#include <cmath>

#include "app/board/view_math.h"
#include "app/grid_layout.h"
#include "app/pane_parts.h"
#include "app/panel_layout.h"
#include "app/quillmesh.h"
#include "app/topbar_layout.h"
#include "theme/style.h"
#include "theme/theme.h"

namespace app {

term::GridSize pane_grid(const Project& project, std::size_t k, bool big, const PaneRoom& room) {
    const Tab& tab = project.tabs[k];
    const gui::Rect& area = room.area;
    term::CellSize cell{room.cell_width, room.cell_height};
    // The message box shows below a started terminal when the tab has it on, as high as the pane
    // draws it.
    const float box_height = message_box_height(tab, room.ui_size);
    const float message_box = tab.compose ? box_height + 12 : 0;

    gui::Rect rect = grid_rects(1, area).front();  // one pane, the big pane
    if (project.canvas && !big) {
        const board::BoardSave& b = project.board;
        auto card =
            std::find_if(b.cards.begin(), b.cards.end(), [&](const board::CardSave& c) { return c.id == tab.id; });
        if (card != b.cards.end()) {
            rect = board::card_rect(area, b, *card, board::card_chrome(tab.compose, box_height));
            cell = {cell.width * b.zoom, std::max(1.0f, std::round(cell.height * b.zoom))};
        }
    } else if (project.grid && !big) {
        rect = grid_rects(project.tabs.size(), area)[k];
    }
    return term::Terminal::grid_for(pane_body(pane_inner(rect, room.retro), message_box), cell);
}

PaneRoom opening_room(const SaveFile& saved, float width, float height, term::CellSize cell) {
    const theme::Theme theme = theme::Theme::of(saved.settings.theme);
    const PanelChoices choices{.retro = theme.retro,
                               .taskbar = saved.settings.taskbar,
                               .hide_sidebar = saved.hide_sidebar,
                               .show_explorer = saved.show_explorer,
                               .active_project = !saved.projects.empty(),
                               .middle_least = topbar_least_width(
                                   0, 0, theme::style_for(theme, saved.settings.ui_size).item_spacing.x)};
    const gui::Rect central = panel_rects({0, 0, width, height}, panel_places(choices)).central;
    return {central, cell.width, cell.height, theme.retro, saved.settings.ui_size};
}

void Quillmesh::measure_pane_room(const gui::Rect& area) {
    term::CellSize cell = term::Terminal::cell_for(settings.term_size);
    pane_room_ = PaneRoom{area, cell.width, cell.height, theme().retro, settings.ui_size};
    // Panes and cards are laid out with the message box's stored height: one not drawn yet has
    // the height it will have when drawn empty, as the tab's terminal started for.
    for (Project& project : projects)
        for (Tab& tab : project.tabs) tab.compose_height = message_box_height(tab, settings.ui_size);
}

term::GridSize Quillmesh::start_size(std::size_t p, std::size_t k) const {
    if (!pane_room_) return {};  // no frame has laid the window out yet
    const Project& project = projects[p];
    const bool big_here = maximized && std::any_of(project.tabs.begin(), project.tabs.end(),
                                                   [&](const Tab& t) { return t.id == *maximized; });
    return pane_grid(project, k, big_here, *pane_room_);
}

}  // namespace app
