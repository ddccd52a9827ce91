#include "gui/x11_window.h"

#include <GLFW/glfw3.h>

// GLFW's native header would pull in Xlib and XRandR headers for these calls; an X window id
// is an unsigned long.
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);
extern "C" void glfwSetX11SelectionString(const char* string);

namespace gui {

unsigned long x11_window_of(GLFWwindow* window) { return glfwGetX11Window(window); }

void set_x11_primary_text(const std::string& text) { glfwSetX11SelectionString(text.c_str()); }

}  // namespace gui
