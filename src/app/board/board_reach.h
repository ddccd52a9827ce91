#pragma once
// How large a card gets and how far the board reaches: what the board can draw. Loaded boards are
// kept within these (sanitise), and a drag never takes a card's size past them.
#include "app/board/board_save.h"

namespace app::board {

// The most a drag makes any card, across or down: at the smallest zoom it spans 2,000 points,
// about the widest window, and an agent card's terminal fits the largest terminal grid at the
// smallest text size.
inline constexpr float kCardMaxSide = 10'000;
// How far from the origin a card can be. Cards are placed within tens of thousands of units; at
// the largest zoom a card this far out is 1.6 million points away, still placed to 1/8 point.
inline constexpr float kBoardReach = 1'000'000;
// How far the pan moves the origin: enough to show any card within reach at any zoom.
inline constexpr float kPanReach = 2 * kBoardReach;
static_assert(kPanReach >= (kBoardReach + kCardMaxSide) * kMaxZoom + 100'000);

}  // namespace app::board
