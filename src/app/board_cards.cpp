// Continuing one of a project's other conversations in a live tab.
#include "app/board/extra_cards.h"
#include "app/quillmesh.h"

namespace app {

void Quillmesh::continue_conversation(const conversations::Conv& cv) {
    if (active >= projects.size()) return;
    Project& p = projects[active];
    Tab tab;
    tab.id = next_id++;
    tab.kind = TabKind::Claude;
    tab.title = cv.title;
    tab.custom_title = true;
    tab.session_id = cv.id;
    tab.compose = true;
    // The new agent card takes the conversation card's place.
    if (const board::SubCardSave* at = board::find_key(p.board.conv_cards, cv.id))
        p.board.cards.push_back({tab.id, at->x, at->y, board::kCardW, board::kCardH});
    p.tabs.push_back(std::move(tab));
    p.active_tab = p.tabs.size() - 1;
    focus_request = p.tabs.back().id;
    compose_focus = false;
    save();
}

}  // namespace app
