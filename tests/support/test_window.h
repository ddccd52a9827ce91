#pragma once
// A window on the test display for a small app of the test's own, and the colour arithmetic
// its pixel probes need.
#include <functional>
#include <memory>

#include "gui/color.h"
#include "gui/shell.h"
#include "support/screenshot_runner.h"

namespace testing_support {

// Opens a width × height window (no focus taken, no geometry kept) with the program's default
// fonts and runs the app `make` builds until it closes the window.
gui::ShellResult run_test_window(int width, int height,
                                 const std::function<std::unique_ptr<gui::App>(gui::CreationContext&)>& make);

// An opaque colour as the picture holds it.
Rgba rgba(gui::Color c);
// A premultiplied colour painted over an opaque one, as the blending gives it.
Rgba over(gui::Color top, gui::Color under);

}  // namespace testing_support
