/*
 * Reads this frame's unconsumed, unmodified key presses for the palette. Arrows move the selection
 * round the rows, and Enter and Escape are reported. Each key it handles is consumed, so widgets
 * drawn later do not see it.
 */
#include "palette/keys.h"

#include <GLFW/glfw3.h>

#include <algorithm>

namespace palette {

KeyOutcome read_keys(Palette& p, gui::FrameInput& input, std::size_t rows) {
    KeyOutcome out;
    for (std::size_t i = 0; i < input.events.size(); ++i) {
        const gui::Event& e = input.events[i];
        if (e.kind != gui::EventKind::Key || e.consumed || !e.pressed || !e.mods.none()) continue;
        const int code = e.key.code;
        if (code == GLFW_KEY_DOWN || code == GLFW_KEY_UP) {
            input.consume(i);
            if (rows == 0) continue;
            // Up wraps: with 5 rows and selection 0, (0 + 5 - 1) % 5 gives 4. Reducing selected
            // modulo rows first keeps the sum small when the selection lies beyond the rows.
            p.selected = code == GLFW_KEY_DOWN ? (p.selected + 1) % rows : (p.selected % rows + rows - 1) % rows;
            p.scroll_to_selection = true;
        } else if (code == GLFW_KEY_ENTER || code == GLFW_KEY_KP_ENTER) {
            input.consume(i);
            out.enter = true;
        } else if (code == GLFW_KEY_ESCAPE) {
            input.consume(i);
            out.dismissed = true;
        }
    }
    // Clamped after the loop as well, because the row count may have shrunk since the last frame.
    p.selected = rows == 0 ? 0 : std::min(p.selected, rows - 1);
    if (out.dismissed) {
        p.open = false;
        // Escape wins over an Enter in the same frame.
        out.enter = false;
    }
    return out;
}

}  // namespace palette
