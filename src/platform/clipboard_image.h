#pragma once
// Whether the clipboard holds an image. GLFW's clipboard is text only, so xclip lists the
// clipboard's targets; it runs on a worker thread under a short time limit.
#include <functional>
#include <string_view>

namespace platform {

// Whether targets as `xclip -t TARGETS -o` lists them (one per line) offer an image.
bool targets_offer_image(std::string_view targets);

// Asks on a worker thread and calls `done` there with the answer; a missing xclip, no display,
// an empty clipboard or a clipboard owner that does not answer in time all give false.
void detect_clipboard_image(std::function<void(bool has_image)> done);

}  // namespace platform
