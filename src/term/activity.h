#pragma once
// When a terminal's output counts as its program being at work.
#include <cstdint>

namespace term {

// Output within this long of the previous output means the program is at work.
inline constexpr uint64_t kWorkingWindowMs = 1800;
// Output this soon after a resize, from a program that was quiet, is its redraw and not work.
inline constexpr uint64_t kRedrawSettleMs = 1000;

}  // namespace term
