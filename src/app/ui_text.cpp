#include "app/ui_text.h"

#include <algorithm>
#include <cmath>

namespace app {

float ui_text(float ui_size, float size) {
    constexpr float kDefault = 13.0f;  // the size the fixed text sizes were chosen at
    float ui = std::isfinite(ui_size) ? std::clamp(ui_size, 11.0f, 17.0f) : kDefault;
    return size * ui / kDefault;
}

}  // namespace app
