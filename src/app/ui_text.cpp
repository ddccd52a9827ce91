#include "app/ui_text.h"

#include <algorithm>
#include <cmath>

#include "app/setting_ranges.h"

namespace app {

float ui_text(float ui_size, float size) {
    constexpr float kDefault = 13.0f;  // the size the fixed text sizes were chosen at
    float ui = std::isfinite(ui_size) ? std::clamp(ui_size, kUiSizeMin, kUiSizeMax) : kDefault;
    return size * ui / kDefault;
}

}  // namespace app
