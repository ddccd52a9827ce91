#include "app/topbar_layout.h"

#include <algorithm>

#include "app/panel_layout.h"

namespace app {

float topbar_row_height(bool active_project) {
    return active_project ? kProjectRowHeight + kTopbarRowGap + kTabStripHeight : kTopbarMinRow;
}

float tab_strip_width(float available, float buttons_width) {
    return std::max(0.0f, available - std::max(kNewTabButtonsRoom, buttons_width));
}

gui::Rect chip_close_box(const gui::Rect& chip) {
    float cx = chip.x1 - 12, cy = (chip.y0 + chip.y1) * 0.5f;
    return {cx - 8, cy - 8, cx + 8, cy + 8};
}

bool inside_or_on(const gui::Rect& r, float x, float y) { return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1; }

}  // namespace app
