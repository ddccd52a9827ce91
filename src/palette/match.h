#pragma once
// Ranking the palette's items against what the user typed.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "palette/item.h"

namespace palette {

// The score of one lower-cased haystack against a lower-cased, trimmed, non-empty query; none
// when the item is dropped. A whole-text occurrence beats every word-by-word match, and that
// beats letters found in order.
std::optional<std::int32_t> score(std::string_view query, std::string_view haystack);

// The kept items, best first (ties in list order); every item in list order when the query is
// blank. The haystack of an item is its label, a space and its group.
std::vector<Match> rank(std::string_view query, const std::vector<Item>& items);

}  // namespace palette
