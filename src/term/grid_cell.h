#pragma once
#include <cstdint>

namespace term {

// A cell of the screen as shown (row 0 at the top of the view).
struct GridCell {
    uint16_t row = 0;
    uint16_t col = 0;
    bool operator==(const GridCell&) const = default;
    auto operator<=>(const GridCell&) const = default;  // row first, then column
};

}  // namespace term
