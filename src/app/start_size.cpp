// The grid a tab's terminal starts on: that of its pane in the layout its project shows now. A
// tab not on screen takes the size it would have when shown there.
#include <algorithm>
#include <cmath>

#include "app/board/view_math.h"
#include "app/grid_layout.h"
#include "app/pane_parts.h"
#include "app/quillmesh.h"
#include "term/terminal.h"

namespace app {

void Quillmesh::measure_pane_room(const gui::Rect& area) {
    term::CellSize cell = term::Terminal::cell_for(settings.term_size);
    pane_room_ = PaneRoom{area, cell.width, cell.height};
}

term::GridSize Quillmesh::start_size(std::size_t p, std::size_t k) const {
    if (!pane_room_) return {};  // no frame has laid the window out yet
    const Project& project = projects[p];
    const Tab& tab = project.tabs[k];
    const gui::Rect& area = pane_room_->area;
    term::CellSize cell{pane_room_->cell_width, pane_room_->cell_height};
    // The message box shows below a started terminal when the tab has it on.
    const float message_box = tab.compose ? tab.compose_height + 12 : 0;

    const bool big_here = maximized && std::any_of(project.tabs.begin(), project.tabs.end(),
                                                   [&](const Tab& t) { return t.id == *maximized; });
    gui::Rect rect = grid_rects(1, area).front();  // one pane, the big pane
    if (project.canvas && !big_here) {
        const board::BoardSave& b = project.board;
        auto card =
            std::find_if(b.cards.begin(), b.cards.end(), [&](const board::CardSave& c) { return c.id == tab.id; });
        if (card != b.cards.end()) {
            rect = board::card_rect(area, b, *card, board::card_chrome(tab.compose, tab.compose_height));
            cell = {cell.width * b.zoom, std::max(1.0f, std::round(cell.height * b.zoom))};
        }
    } else if (project.grid && !big_here) {
        rect = grid_rects(project.tabs.size(), area)[k];
    }
    return term::Terminal::grid_for(pane_body(pane_inner(rect, theme().retro), message_box), cell);
}

}  // namespace app
