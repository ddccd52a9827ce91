/*
 * Brings a loaded board within what the view can draw; BoardSave's record reading and writing
 * comes from QUILLMESH_RECORD_IO over the key tables of board_fields.h. sanitise fixes the pan and
 * zoom, then each of the three card lists. Any card with a non-finite number is erased, and the
 * rest are clamped into the board's reach and their kind's size range.
 */
#include "app/board/board_save.h"

#include <algorithm>
#include <cmath>

#include "app/board/board_fields.h"
#include "app/board/board_reach.h"

QUILLMESH_RECORD_IO(app::board::BoardSave);

namespace app::board {

namespace {

template <class Card>
bool finite(const Card& c) {
    return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.w) && std::isfinite(c.h);
}

// Drops the cards whose numbers are gone and keeps the others where the board can draw them.
template <class Card>
void keep_drawable(std::vector<Card>& cards, float min_w, float min_h) {
    // Erasing comes before clamping because std::clamp hands a NaN back unchanged.
    std::erase_if(cards, [](const Card& c) { return !finite(c); });
    for (Card& c : cards) {
        c.x = std::clamp(c.x, -kBoardReach, kBoardReach);
        c.y = std::clamp(c.y, -kBoardReach, kBoardReach);
        c.w = std::clamp(c.w, min_w, kCardMaxSide);
        c.h = std::clamp(c.h, min_h, kCardMaxSide);
    }
}

}  // namespace

void sanitise(BoardSave& board) {
    const BoardSave defaults;
    for (std::size_t i = 0; i < board.pan.size(); ++i)
        board.pan[i] = std::isfinite(board.pan[i]) ? std::clamp(board.pan[i], -kPanReach, kPanReach) : defaults.pan[i];
    // The reset comes before the clamp: otherwise 0 would become 0.2 and a NaN would stay. A zoom
    // of 5 becomes 1.6, and one of -1 becomes 0.75.
    if (!std::isfinite(board.zoom) || board.zoom <= 0) board.zoom = kDefaultZoom;
    board.zoom = std::clamp(board.zoom, kMinZoom, kMaxZoom);
    keep_drawable(board.cards, kCardMinW, kCardMinH);
    keep_drawable(board.subs, kSubMinW, kSubMinH);
    keep_drawable(board.conv_cards, kConvMinW, kConvMinH);
}

}  // namespace app::board
