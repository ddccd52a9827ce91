#pragma once
// Shortening names that differ at their end ("Claude 1", "Claude 2").
#include <cstddef>
#include <string>
#include <string_view>

namespace app {

// At most n characters (not bytes): longer text keeps its start and its end, with "…" cut into
// the middle; the end gets the smaller half. n of 0 or 1 leaves just "…".
std::string elide_middle(std::string_view text, std::size_t n);

}  // namespace app
