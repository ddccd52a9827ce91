#pragma once
// What the taskbar and the retro windows share: a click area at a fixed rectangle, the task
// button's face and the folder glyph in a project's colour.
#include <cstdint>
#include <optional>
#include <string>

#include "app/sidebar_model.h"
#include "gui/color.h"
#include "gui/layout.h"
#include "theme/theme.h"

struct ImDrawList;

namespace app {

struct Sensed {
    bool clicked = false, hovered = false, held = false;
};
// Senses the pointer over r under `id` without taking layout space.
Sensed sense(const std::string& id, const gui::Rect& r);

// A floating undecorated window over the others at a fixed rectangle, without padding. Always
// pair with end_floating().
void begin_floating(const char* id, const gui::Rect& r);
void end_floating();

// Retro: a grey bevelled face, sunken and lighter when pressed. Other themes: a rounded plate
// when pressed, a fainter one when hovered, else nothing.
void task_button_face(ImDrawList* dl, const theme::Theme& t, const gui::Rect& r, bool pressed, bool hovered);


// A small folder whose body runs from (x + 7, cy − 5) to (x + 21, cy + 5).
void folder_glyph(ImDrawList* dl, float x, float cy, gui::Color color);

}  // namespace app
