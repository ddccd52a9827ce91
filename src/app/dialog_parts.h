#pragma once
// Small pieces the window's question dialogs share.
#include <string>
#include <vector>

#include "gui/color.h"

namespace app {

// A button filled with `fill`, its label in `text`, at least `min_width` × `min_height`.
bool filled_button(const char* label, gui::Color fill, gui::Color text, float min_width = 0, float min_height = 0);

// Where a row of buttons starts so that it ends at the right edge: the last label is rightmost.
float row_start(const std::vector<std::string>& labels);

// A line of text at its own size, taking its place in the layout.
void title_line(const std::string& text, float size, gui::Color color);

}  // namespace app
