#pragma once
// The part of the board that cards are brought into: what the control bar and the mini map leave
// free. Fit puts every card there; a card chosen by keyboard is panned there. Screen rectangles
// are in points; `area` is the board's rectangle on screen.
#include <cstdint>
#include <functional>
#include <optional>

#include "app/board/board_save.h"

namespace app::board {

// The board above both the control bar and the mini map. When that is too short to hold even a
// card's header, the whole board: the bar and the map then lie over the cards.
gui::Rect free_room(const gui::Rect& area, const std::optional<gui::Rect>& map, const gui::Rect& bar);

// An agent card's unscaled height (card_chrome) by its tab id.
using ChromeOf = std::function<float(std::uint64_t)>;

// Every card within `room`, centred, at most at 100 %, with a margin while one fits. At the
// smallest zoom what still does not fit starts at the room's top-left. Nothing without cards.
void fit(BoardSave& b, const gui::Rect& area, const gui::Rect& room, const ChromeOf& chrome);

// Pans the board by the least that brings the agent card wholly into `room`; zooms out first only
// when the card is larger than the room at this zoom. At the smallest zoom a card still too large
// shows its top-left corner.
void bring_into_view(BoardSave& b, const gui::Rect& area, const gui::Rect& room, const CardSave& c, float chrome);

// Whether any of the agent card shows in `area`.
bool in_view(const gui::Rect& area, const BoardSave& b, const CardSave& c, float chrome);

}  // namespace app::board
