#pragma once
// The pointer rules of one frame of the terminal widget, in this order: links under the pointer
// with Super held and under a secondary click; then either mouse reports to a program that asked
// for them or the drag selection; then the wheel.
#include <optional>

#include "gui/input.h"
#include "term/modes.h"
#include "term/terminal.h"
#include "term/text_area.h"

namespace term {

struct PointerFrame {
    TextArea area;
    gui::Rect widget;
    bool hovered = false;  // the pointer is over the widget and nothing covers it
    bool active = false;   // a button went down on the widget and is still held
    bool right_to_left = false;
    Modes modes;
    bool scrolled_back = false;
    gui::Modifiers held;  // modifiers held at the end of the frame's events
};

// The span of the link under the pointer, to be underlined.
struct LinkUnderline {
    uint16_t row = 0, start = 0, end = 0;
};

std::optional<LinkUnderline> handle_pointer(Terminal& t, gui::FrameInput& input, const PointerFrame& f,
                                            ViewResponse& response);

}  // namespace term
