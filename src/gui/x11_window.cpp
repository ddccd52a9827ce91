#include "gui/x11_window.h"

#include <GLFW/glfw3.h>

// GLFW's native header would pull in Xlib and XRandR headers for this one call; an X window id
// is an unsigned long.
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);

namespace gui {

unsigned long x11_window_of(GLFWwindow* window) { return glfwGetX11Window(window); }

}  // namespace gui
