/*
 * Composes a base with the marks that follow it, pair by pair. Each pair is looked up in the
 * kPairs table, stopping at the first mark that has no composition.
 */
#include "term/compose.h"

#include <algorithm>
#include <iterator>

namespace term {

namespace {
struct Pair {
    char32_t base, mark, composed;
};
constexpr Pair kPairs[] = {
#include "term/compose_table.inc"
};

char32_t compose_pair(char32_t base, char32_t mark) {
    auto less = [](const Pair& p, std::pair<char32_t, char32_t> k) { return std::pair(p.base, p.mark) < k; };
    // lower_bound needs kPairs ordered by base, then mark.
    const Pair* at = std::lower_bound(std::begin(kPairs), std::end(kPairs), std::pair(base, mark), less);
    // 0 means this pair has no composition.
    return at != std::end(kPairs) && at->base == base && at->mark == mark ? at->composed : 0;
}
}  // namespace

Composed compose(char32_t base, std::u32string_view marks) {
    while (!marks.empty()) {
        char32_t composed = compose_pair(base, marks.front());
        if (!composed) break;
        base = composed;
        marks.remove_prefix(1);
    }
    return {base, marks};
}

}  // namespace term
