#pragma once
// The X11 window behind a GLFW window.
struct GLFWwindow;

namespace gui {

// 0 when the window is not an X11 window.
unsigned long x11_window_of(GLFWwindow* window);

}  // namespace gui
