#pragma once
// The terminals' text size: one range for the Appearance page's slider and buttons, the keys and
// the palette.

namespace app {

inline constexpr float kTermSizeMin = 9, kTermSizeMax = 24;

// One point bigger (`step` > 0) or smaller, kept in the range; a size already beyond the end it
// steps toward (an older or hand-edited file) stays as it is, so bigger never shrinks and smaller
// never grows.
float term_size_step(float size, int step);

}  // namespace app
