#pragma once
// The terminals' text size as the Appearance page's buttons, the keys and the palette step it,
// within one range (setting_ranges.h).
#include "app/setting_ranges.h"

namespace app {

// One point bigger (`step` > 0) or smaller, kept in the range; a size already beyond the end it
// steps toward (an older or hand-edited file) stays as it is, so bigger never shrinks and smaller
// never grows.
float term_size_step(float size, int step);

}  // namespace app
