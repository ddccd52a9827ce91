#pragma once
// The command palette as the main struct holds it. The list, its ranking and its window come
// with the palette.
#include <cstddef>
#include <string>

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
};

}  // namespace palette
