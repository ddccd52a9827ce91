/*
 * Places n panes in row order over the area, with 8-unit margins and gaps and rows of equal
 * height.
 */
#include "app/grid_layout.h"

#include <cmath>

namespace app {

std::vector<gui::Rect> grid_rects(std::size_t n, const gui::Rect& area) {
    std::vector<gui::Rect> out;
    if (n == 0) return out;
    // One pane gets one column, two to four get two, and more get the square root of n rounded up.
    std::size_t cols = n <= 1 ? 1 : n <= 4 ? 2 : std::size_t(std::ceil(std::sqrt(float(n))));
    std::size_t rows = (n + cols - 1) / cols;
    float W = area.width(), H = area.height();
    float h = (H - 16.0f - 8.0f * float(rows - 1)) / float(rows);
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t q = i / cols, p = i % cols;
        // The last row holds only the remainder and its panes widen: with n=5 there are 3 columns,
        // so the second row has k=2 panes.
        std::size_t k = q == rows - 1 ? n - cols * q : cols;
        float w = (W - 16.0f - 8.0f * float(k - 1)) / float(k);
        float x = area.x0 + 8.0f + (w + 8.0f) * float(p);
        float y = area.y0 + 8.0f + (h + 8.0f) * float(q);
        out.push_back({x, y, x + w, y + h});
    }
    return out;
}

}  // namespace app
