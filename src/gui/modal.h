#pragma once
// Modals that can be open together (settings, an approval, the quit question): each has its own
// backdrop that takes the input of everything under it, and may close on Escape (the top one
// only) or on a click outside it. ImGui 1.86's popup modals replace one another instead.
#include <string>
#include <vector>

#include "gui/color.h"

namespace gui {

struct ModalOptions {
    float width = 480.0f;
    float height = 0.0f;  // 0: fits its content
    float top = -1.0f;    // the window's top edge, centred across; below 0: centred both ways
    Color backdrop = Color::premultiplied(0, 0, 0, 110);
    bool close_on_escape = true;
    bool close_on_outside_click = true;
};

// Begins the modal when `open` is true; returns true when its body should be drawn, then call
// end_modal(). Sets `open` to false when Escape or an outside click closes it.
bool begin_modal(const char* id, bool& open, const ModalOptions& options = {});
void end_modal();
// Between begin_modal and end_modal: whether this modal is the one in front, the one whose own
// keys (Enter, Escape) are answers. A question asked above it takes them instead.
bool modal_in_front();

// Whether any modal was open on this frame or the last (keyboard routing asks before drawing).
bool any_modal_open();
// The id of the modal in front: the last one drawn in this frame, else in the last; empty when
// none is open.
std::string top_modal();

// Called once per frame by the frame before drawing.
void modal_new_frame();

}  // namespace gui
