#include "app/board/board_save.h"

#include <algorithm>
#include <cmath>

#include "app/board/board_fields.h"

QUILLMESH_RECORD_IO(app::board::BoardSave);

namespace app::board {

void sanitise(BoardSave& board) {
    const BoardSave defaults;
    for (std::size_t i = 0; i < board.pan.size(); ++i)
        if (!std::isfinite(board.pan[i])) board.pan[i] = defaults.pan[i];
    if (!std::isfinite(board.zoom) || board.zoom <= 0) board.zoom = kDefaultZoom;
    board.zoom = std::clamp(board.zoom, kMinZoom, kMaxZoom);
}

}  // namespace app::board
