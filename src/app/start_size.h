#pragma once
// What a tab's terminal starts at: the grid of the pane that will show it, so that an agent's
// first lines are not wrapped for another width.
#include "gui/layout.h"

namespace app {

// The central area and one terminal cell at the text size, as the last frame measured them.
struct PaneRoom {
    gui::Rect area;
    float cell_width = 8, cell_height = 16;
};

}  // namespace app
