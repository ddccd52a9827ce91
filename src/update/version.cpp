/*
 * Compares release version texts numerically: each text becomes a list of unsigned numbers, and
 * newer compares the two lists piece by piece.
 */
#include "update/version.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

namespace update {

namespace {

std::vector<std::uint64_t> pieces(std::string_view v) {
    while (!v.empty() && v.front() == 'v') v.remove_prefix(1);
    std::vector<std::uint64_t> out;
    while (true) {
        auto dot = v.find('.');
        std::string_view piece = v.substr(0, dot);
        if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);  // "+3" reads as 3
        std::uint64_t n = 0;
        auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), n);
        // A piece counts only when from_chars read all of it, so an empty piece, a partly numeric
        // one such as "2rc" or one too large for 64 bits becomes 0.
        out.push_back(ec == std::errc() && end == piece.data() + piece.size() && !piece.empty() ? n : 0);
        if (dot == std::string_view::npos) break;
        v.remove_prefix(dot + 1);
    }
    return out;
}

}  // namespace

bool newer(std::string_view candidate, std::string_view current) {
    auto a = pieces(candidate), b = pieces(current);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        std::uint64_t x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        // The first differing piece decides, so "1.10" beats "1.9" because 10 > 9; "1.2" and
        // "1.2.0" never differ, so neither is newer.
        if (x != y) return x > y;
    }
    return false;
}

}  // namespace update
