#include "app/board/view_room.h"
#include "app/quillmesh.h"

namespace app {

std::vector<std::uint64_t> Quillmesh::visible_tab_ids() const {
    if (active >= projects.size() || projects[active].closed) return {};
    const Project& p = projects[active];
    if (maximized) {
        for (const Tab& t : p.tabs)
            if (t.id == *maximized) return {t.id};
    }
    std::vector<std::uint64_t> ids;
    // A board shows the cards within its view; the others are there, but not to be seen.
    if (p.canvas) {
        for (const Tab& t : p.tabs)
            if (card_in_view(p, t)) ids.push_back(t.id);
        return ids;
    }
    if (p.grid) {
        for (const Tab& t : p.tabs) ids.push_back(t.id);
        return ids;
    }
    if (p.active_tab < p.tabs.size()) ids.push_back(p.tabs[p.active_tab].id);
    return ids;
}

bool Quillmesh::card_in_view(const Project& project, const Tab& tab) const {
    if (!board_area_ || card_to_show_ == tab.id) return true;
    for (const board::CardSave& c : project.board.cards)
        if (c.id == tab.id) return board::in_view(*board_area_, project.board, c, card_chrome(tab));
    return false;  // not on the board yet
}

bool Quillmesh::panned_away(std::uint64_t id) const {
    if (active >= projects.size() || projects[active].closed || !projects[active].canvas) return false;
    const Project& p = projects[active];
    const Tab* tab = nullptr;
    for (const Tab& t : p.tabs) {
        if (t.id == maximized) return false;  // a big pane in place of the board
        if (t.id == id && !tab) tab = &t;
    }
    return tab && !card_in_view(p, *tab);
}

}  // namespace app
