#pragma once
// The X11 side of a GLFW window.
#include <string>

struct GLFWwindow;

namespace gui {

// 0 when the window is not an X11 window.
unsigned long x11_window_of(GLFWwindow* window);

// Takes the PRIMARY selection with this text; GLFW answers other programs' requests for it as
// it handles the window's events.
void set_x11_primary_text(const std::string& text);

}  // namespace gui
