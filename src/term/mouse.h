#pragma once
// Mouse reports to programs that asked for them, and the wheel turned into whole lines.
#include <cstdint>
#include <string>

#include "gui/input.h"
#include "term/modes.h"

namespace term {

// Button codes as reported: modifiers and motion add to them.
enum MouseCode : uint8_t {
    kMousePrimary = 0,
    kMouseMiddle = 1,
    kMouseMotion = 32,      // added to the held button's code
    kMouseMotionOnly = 35,  // motion without a button
    kMouseWheelUp = 64,
    kMouseWheelDown = 65,
};

// One report in the program's encoding, for a 0-based cell. Empty when the cell cannot be
// written in that encoding (past 223 in the classic one, past 2015 in UTF-8).
std::string mouse_report_bytes(MouseEncoding encoding, uint8_t code, const gui::Modifiers& mods, uint16_t row,
                               uint16_t col, bool pressed);

// Adds this frame's wheel movement (in points, positive upwards) to the rest kept from earlier
// frames and returns the whole lines it makes (positive: up, towards older lines). A change of
// direction drops the old rest.
int wheel_lines(float points, float line_height, float& rest);

}  // namespace term
