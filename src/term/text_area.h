#pragma once
// Where the cells of a terminal widget lie: the widget's rectangle less a margin, cut into cells.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gui/layout.h"
#include "term/grid_cell.h"
#include "term/grid_limits.h"

namespace term {

struct TextArea {
    static constexpr float kMarginX = 8, kMarginY = 6;
    static constexpr uint16_t kMinCols = 10, kMinRows = 3;

    gui::Rect bounds;         // the widget less the margins
    float left = 0, top = 0;  // of cell (0, 0): whole pixels, so cells start on pixel edges
    float cell_width = 8, cell_height = 16;
    uint16_t rows = kMinRows, cols = kMinCols;

    static TextArea fit(const gui::Rect& widget, float cell_width, float cell_height) {
        TextArea a;
        a.bounds = {widget.x0 + kMarginX, widget.y0 + kMarginY, std::max(widget.x0 + kMarginX, widget.x1 - kMarginX),
                    std::max(widget.y0 + kMarginY, widget.y1 - kMarginY)};
        a.left = std::floor(widget.x0 + kMarginX);
        a.top = std::floor(widget.y0 + kMarginY);
        a.cell_width = cell_width;
        a.cell_height = cell_height;
        a.cols = fit_count(a.bounds.width() / cell_width, kMinCols, kMaxCols);
        a.rows = fit_count(a.bounds.height() / cell_height, kMinRows, kMaxRows);
        return a;
    }

    bool contains(float x, float y) const { return bounds.contains(x, y); }
    // The cell under a point, clamped to the grid.
    GridCell cell_at(float x, float y) const {
        return {clamp_index((y - top) / cell_height, rows), clamp_index((x - left) / cell_width, cols)};
    }

private:
    // A widget larger than the largest grid shows the largest (the rest stays blank).
    static uint16_t fit_count(float cells, uint16_t minimum, uint16_t maximum) {
        float n = std::floor(std::min(cells, float(maximum)));
        return std::max<uint16_t>(minimum, n > 0 ? uint16_t(n) : 0);
    }
    static uint16_t clamp_index(float v, uint16_t count) {
        if (!(v > 0)) return 0;
        return uint16_t(std::min(std::floor(v), float(count - 1)));
    }
};

}  // namespace term
