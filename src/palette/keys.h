#pragma once
// The palette's own keys, read before it is drawn and taken from every other widget.
#include <cstddef>
#include <optional>

#include "gui/input.h"
#include "palette/palette.h"

namespace palette {

struct KeyOutcome {
    std::optional<std::size_t> chosen;  // row Enter chose
    bool dismissed = false;             // Escape: closed, nothing chosen
};

// Arrow keys move the selection round the `rows` rows; Enter chooses the selected row; Escape
// closes the palette. Only presses without modifiers count. The selection ends within the rows.
KeyOutcome read_keys(Palette& palette, gui::FrameInput& input, std::size_t rows);

}  // namespace palette
