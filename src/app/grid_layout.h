#pragma once
// Where the panes of the grid go: 8-px margins and gaps, a short last row stretched.
#include <vector>

#include "gui/layout.h"

namespace app {

std::vector<gui::Rect> grid_rects(std::size_t n, const gui::Rect& area);

}  // namespace app
