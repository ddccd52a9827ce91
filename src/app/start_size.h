#pragma once
// What a tab's terminal starts at: the grid of the pane that will show it, so that an agent's
// first lines are not wrapped for another width.
#include <cstddef>

#include "gui/layout.h"
#include "term/terminal.h"

namespace app {

struct Project;
struct SaveFile;

// The central area, one terminal cell at the text size, the skin and the interface's text size,
// as the last frame measured them.
struct PaneRoom {
    gui::Rect area;
    float cell_width = 8, cell_height = 16;
    bool retro = false;  // its panes have a bevelled frame
    float ui_size = 13;  // the interface's text size, which the message box's follows
};

// The grid of tab k's pane when its project shows in `room`; `big`: one of its tabs is made big.
// The index must be valid.
term::GridSize pane_grid(const Project& project, std::size_t k, bool big, const PaneRoom& room);

// The room a window of `width`×`height` showing `saved` gives its panes in its first frame, for
// terminal cells of `cell`: shells started before the window start on their panes' grids.
PaneRoom opening_room(const SaveFile& saved, float width, float height, term::CellSize cell);

}  // namespace app
