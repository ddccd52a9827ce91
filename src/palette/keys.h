#pragma once
// The palette's own keys, read before it is drawn and taken from every other widget.
#include <cstddef>

#include "gui/input.h"
#include "palette/palette.h"

namespace palette {

struct KeyOutcome {
    bool enter = false;      // choose the selected row once the field has taken this frame's text
    bool dismissed = false;  // Escape: closed, nothing chosen
};

// Arrow keys move the selection round the `rows` rows; Escape closes the palette; Enter is
// reported. Only presses without modifiers count. The selection ends within the rows.
KeyOutcome read_keys(Palette& palette, gui::FrameInput& input, std::size_t rows);

}  // namespace palette
