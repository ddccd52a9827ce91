#pragma once
// The board view's arithmetic: card rectangles on screen, zoom, the dot grid and the mini map.
// Screen rectangles are in points; `area` is the board's rectangle on screen.
#include <cstdint>
#include <optional>
#include <string>

#include "app/board/board_save.h"

namespace app::board {

inline constexpr float kLiveZoom = 0.45f;  // from here up a card shows its live pane
inline constexpr float kCardChromeW = 18;  // pane frame width that does not scale
inline constexpr float kCardHeader = 43;   // pane header height that does not scale

// The unscaled height of a card's chrome: the header, and the message box when it shows.
float card_chrome(bool compose_shown, float compose_height);
// An agent card on screen; the chrome keeps its size, the terminal part scales.
gui::Rect card_rect(const gui::Rect& area, const BoardSave& b, const CardSave& c, float chrome);
// A sub-agent or conversation card on screen: it scales whole.
gui::Rect scaled_rect(const gui::Rect& area, const BoardSave& b, const SubCardSave& c);
// Whether two rectangles touch (shared edges count).
bool touches(const gui::Rect& a, const gui::Rect& b);

// Zoom by factor d keeping the board point under q (screen) in place.
void zoom_at(BoardSave& b, const gui::Rect& area, float qx, float qy, float d);
// Zoom to z' (clamped) about the area's centre.
void zoom_centre(BoardSave& b, const gui::Rect& area, float new_zoom);

// The dot grid: step, and the first column and row; none when the step is 7 points or less.
struct DotGrid {
    float step = 0, x0 = 0, y0 = 0;
};
std::optional<DotGrid> dot_grid(const gui::Rect& area, const BoardSave& b);

// The mini map's frame and its board-to-map mapping (map = o + board × k). The frame is 200 × 126
// at the board's bottom left, narrower or lower on a board too small for it, and not there at all
// on one too small for a map worth reading: it never leaves the board.
struct MiniMap {
    gui::Rect rect;
    float lo_x = 0, lo_y = 0, hi_x = 0, hi_y = 0;  // the world box
    float k = 1, ox = 0, oy = 0;
    gui::Rect view;  // the visible part, mapped
    gui::Rect to_map(const gui::Rect& board_rect) const {
        return {ox + board_rect.x0 * k, oy + board_rect.y0 * k, ox + board_rect.x1 * k, oy + board_rect.y1 * k};
    }
};
std::optional<MiniMap> mini_map(const gui::Rect& area, const BoardSave& b);
// A click on the map at q brings that board point to the area's centre.
void map_click(BoardSave& b, const gui::Rect& area, const MiniMap& map, float qx, float qy);

// "75%" for the zoom 0.75.
std::string zoom_label(float zoom);
// "3 agents · 2 helpers · 1 other"
std::string count_text(std::size_t tabs, const BoardSave& b);
// The first button's label.
std::string helpers_label(const BoardSave& b);
// The first button's click.
void helpers_click(BoardSave& b);

}  // namespace app::board
