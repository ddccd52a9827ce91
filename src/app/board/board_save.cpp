#include "app/board/board_save.h"

#include <algorithm>
#include <cmath>

#include "app/board/board_fields.h"

QUILLMESH_RECORD_IO(app::board::BoardSave);

namespace app::board {

namespace {

template <class Card>
bool finite(const Card& c) {
    return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.w) && std::isfinite(c.h);
}

template <class Card>
void drop_broken(std::vector<Card>& cards) {
    std::erase_if(cards, [](const Card& c) { return !finite(c); });
}

}  // namespace

void sanitise(BoardSave& board) {
    const BoardSave defaults;
    for (std::size_t i = 0; i < board.pan.size(); ++i)
        if (!std::isfinite(board.pan[i])) board.pan[i] = defaults.pan[i];
    if (!std::isfinite(board.zoom) || board.zoom <= 0) board.zoom = kDefaultZoom;
    board.zoom = std::clamp(board.zoom, kMinZoom, kMaxZoom);
    drop_broken(board.cards);
    drop_broken(board.subs);
    drop_broken(board.conv_cards);
}

}  // namespace app::board
