#pragma once
// What the top bar's rows chose this frame, applied once both are drawn.
#include <cstddef>
#include <optional>

#include "app/save_file.h"
#include "app/view_switch.h"

namespace app {

struct TopbarChoice {
    std::optional<TabKind> new_tab;
    std::optional<ViewMode> view;
    std::optional<std::size_t> tab;  // index in the active project
};

}  // namespace app
