#pragma once
// What the top bar's rows chose this frame, applied once both are drawn.
#include <cstddef>
#include <optional>

#include "app/save_file.h"
#include "app/view_switch.h"

namespace app {

// The new-tab buttons at the strip's right end: their widths with a gap after each, measured in
// the current font (tab_strip.cpp).
float new_tab_buttons_width(float gap);

struct TopbarChoice {
    std::optional<TabKind> new_tab;
    std::optional<ViewMode> view;
    std::optional<std::size_t> tab;  // index in the active project
};

}  // namespace app
