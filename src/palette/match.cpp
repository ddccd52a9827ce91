/*
 * Scores a lower-cased query against each item's label-and-group text in three tiers: a direct
 * substring, every whitespace-separated word present somewhere, or the query's letters found in
 * order. The kept items are then ranked by descending score.
 */
#include "palette/match.h"

#include <algorithm>

#include "utf8_text/utf8_text.h"

namespace palette {

namespace {

bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Letters of the query in order, each after the previous one; counts the characters passed over.
std::optional<std::int32_t> in_order(std::string_view query, std::string_view haystack) {
    std::size_t pos = 0, q = 0;
    std::int32_t skipped = 0;
    while (q < query.size()) {
        char32_t want = utf8_text::next(query, q);
        // Spaces in the query need no counterpart in the haystack.
        if (utf8_text::is_white_space(want)) continue;
        for (;;) {
            if (pos >= haystack.size()) return std::nullopt;
            if (utf8_text::next(haystack, pos) == want) break;
            ++skipped;
        }
    }
    // Each skipped character costs 8 from 300, so more than 22 skips falls under 120 and drops the
    // item; 10 skips gives 220, and 23 gives 116.
    std::int32_t s = 300 - 8 * skipped;
    if (s < 120) return std::nullopt;
    return s;
}

}  // namespace

std::optional<std::int32_t> score(std::string_view query, std::string_view haystack) {
    if (std::size_t i = haystack.find(query); i != std::string_view::npos) {
        if (i == 0) return 1200;
        // A later start costs one point per byte, and a start after a non-alphanumeric character
        // such as a space earns 200. So a match at byte 5 after a space gives 1000 - 5 + 200 =
        // 1195.
        return 1000 - std::int32_t(i) + (ascii_alnum(haystack[i - 1]) ? 0 : 200);
    }
    std::vector<std::string_view> words = utf8_text::split_white_space(query);
    if (words.size() >= 2 &&
        std::all_of(words.begin(), words.end(), [&](std::string_view w) { return haystack.find(w) != haystack.npos; }))
        return 600;
    return in_order(query, haystack);
}

std::vector<Match> rank(std::string_view query, const std::vector<Item>& items) {
    const std::string q = utf8_text::to_lower(utf8_text::trim(query));
    std::vector<Match> kept;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (q.empty()) {
            kept.push_back({i, 0});
            continue;
        }
        if (auto s = score(q, utf8_text::to_lower(items[i].label + " " + items[i].group))) kept.push_back({i, *s});
    }
    // A blank query keeps list order; otherwise the stable sort leaves ties in list order.
    if (!q.empty())
        std::stable_sort(kept.begin(), kept.end(), [](const Match& a, const Match& b) { return a.score > b.score; });
    return kept;
}

}  // namespace palette
