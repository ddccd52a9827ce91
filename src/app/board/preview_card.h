#pragma once
// The cheap face of an agent card at small zooms: status, title and the last lines of the screen.
#include <string>
#include <string_view>
#include <vector>

#include "app/tab.h"
#include "gui/layout.h"
#include "theme/theme.h"

namespace app::board {

// The lines the preview shows of a screen text: non-blank lines with trailing white space cut,
// the last `count` of them, each cut to `chars` characters with the round status marks turned into
// bullets (the small monospace face has no glyphs for them).
std::vector<std::string> preview_lines(std::string_view screen, std::size_t count, std::size_t chars);

// How many lines and characters a preview card of W × H points shows.
std::size_t preview_line_count(float height);
std::size_t preview_line_chars(float width);

// Draws the preview into R; true when it was clicked with the primary button.
bool preview_card(const gui::Rect& r, const Tab& tab, TabStatus status, const theme::Theme& t, bool focused);

}  // namespace app::board
