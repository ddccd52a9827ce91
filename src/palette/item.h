#pragma once
// One command as the palette lists it, and where the ranking put it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace palette {

struct Item {
    std::string label;
    std::vector<std::string> keys;  // key caps shown at the right, first to last
    std::string group;
};

struct Match {
    std::size_t index;  // into the item list
    std::int32_t score;
    bool operator==(const Match&) const = default;
};

}  // namespace palette
