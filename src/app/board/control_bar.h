#pragma once
// Where the board's control bar and its parts go. With room it is one row of fixed width at the
// bottom right, beside the mini map; a narrower board first takes its spare width, then wraps its
// parts into rows, and when even those do not fit beside the map the bar stands above it.
#include <array>
#include <cstddef>
#include <optional>

#include "gui/layout.h"

namespace app::board {

// The bar's buttons, left to right.
enum class BarButton : std::size_t { Helpers, Others, Tidy, Fit, ZoomOut, Zoom, ZoomIn };
inline constexpr std::size_t kBarButtons = 7;

struct BarLayout {
    gui::Rect rect;
    float count_x = 0, count_y = 0;  // the count text's left end and vertical centre
    std::array<gui::Rect, kBarButtons> buttons;
    const gui::Rect& operator[](BarButton b) const { return buttons[static_cast<std::size_t>(b)]; }
};

// `map` is the mini map's frame when it shows; `count_width` the width of the count text.
BarLayout bar_layout(const gui::Rect& area, const std::optional<gui::Rect>& map, float count_width);

}  // namespace app::board
