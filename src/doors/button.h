#pragma once
// The retro push button at a fixed rectangle.
#include <string_view>

#include "gui/layout.h"

namespace doors {

// Grey face with a raised bevel, sunken while held; the default button has a black ring around
// it. Senses clicks under `id` without taking layout space. Returns true when clicked; hovered and
// held are ImGui's last-item state afterwards (IsItemHovered, IsItemActive).
bool button(const char* id, const gui::Rect& r, std::string_view label, bool is_default = false);

}  // namespace doors
