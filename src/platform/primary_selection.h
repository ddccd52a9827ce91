#pragma once
// Reading the X11 PRIMARY selection (the text last selected anywhere, pasted with a middle
// click). Its owner may be slow or never answer, so it is asked over a connection of our own,
// off the UI thread. Owning the selection is the window's (GLFW serves it in its event handling).
#include <chrono>
#include <functional>
#include <string>

namespace platform {

constexpr std::chrono::milliseconds kSelectionTimeLimit{2000};
constexpr std::size_t kSelectionCap = 8u << 20;  // bytes; more is cut

// The selection's text as UTF-8. Empty when there is no display, nobody owns the selection, its
// owner offers no text or refuses, or it has not answered within `limit`. Blocks the caller.
std::string primary_selection_text(std::chrono::milliseconds limit = kSelectionTimeLimit);

// The same on a worker thread, which then calls `done` with the text.
void read_primary_selection(std::function<void(std::string)> done);

}  // namespace platform
