#pragma once
// The window's icon: the program's picture made smaller, since the window sends it to the X
// server as a property of eight bytes a pixel, and taskbars show it small.
#include "gui/shell.h"

namespace entry {

// `size` × `size` straight RGBA, a whole fraction of the picture's side; empty when the picture
// cannot be read.
gui::WindowIcon window_icon(int size);

}  // namespace entry
