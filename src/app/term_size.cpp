/*
 * Steps the terminal text size by one point within kTermSizeMin to kTermSizeMax.
 */
#include "app/term_size.h"

#include <algorithm>

namespace app {

float term_size_step(float size, int step) {
    if (step == 0) return size;
    const float next = std::clamp(size + (step > 0 ? 1.0f : -1.0f), kTermSizeMin, kTermSizeMax);
    return step > 0 ? std::max(size, next) : std::min(size, next);
}

}  // namespace app
