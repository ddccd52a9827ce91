#pragma once
// The command palette as the main struct holds it: a search box over the window's commands.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "gui/input.h"
#include "gui/layout.h"
#include "palette/item.h"
#include "theme/theme.h"

namespace palette {

struct Palette {
    std::string query;
    std::size_t selected = 0;  // the row Enter would choose
    bool open = false;
    bool focus_search = false;         // give the search field the keys on the next draw
    bool scroll_to_selection = false;  // bring the selected row into view on the next draw

    // Opens or closes it, either way with an empty query on the first row.
    void toggle() {
        open = !open;
        query.clear();
        selected = 0;
        focus_search = true;
    }

    // Ranks the items against the query, takes the palette's keys and draws it over `content`
    // (the window's content rectangle). Returns the index of the item chosen with Enter or a
    // click; `open` is cleared then, and on Escape or a click outside. Nothing when not open.
    std::optional<std::size_t> show(gui::FrameInput& input, const theme::Theme& theme, const std::vector<Item>& items,
                                    const gui::Rect& content);
};

// Where the search row sits over the window's content rectangle; the rows begin 8 px below it.
gui::Rect search_row_rect(const gui::Rect& content);

}  // namespace palette
