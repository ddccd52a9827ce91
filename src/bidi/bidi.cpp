#include "bidi/bidi.h"

#include <fribidi.h>

#include <algorithm>

#include "utf8_text/utf8_text.h"

namespace bidi {

bool is_rtl(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool has_rtl(std::u32string_view text) { return std::any_of(text.begin(), text.end(), is_rtl); }

char32_t mirrored_bracket(char32_t c) {
    switch (c) {
        case U'(':
            return U')';
        case U')':
            return U'(';
        case U'<':
            return U'>';
        case U'>':
            return U'<';
        case U'[':
            return U']';
        case U']':
            return U'[';
        case U'{':
            return U'}';
        case U'}':
            return U'{';
        default:
            return c;
    }
}

VisualOrder visual_order(std::u32string_view line, std::optional<bool> right_to_left) {
    VisualOrder out;
    const size_t n = line.size();
    if (n == 0) return out;
    // The whole line is one paragraph, one position per character.
    std::vector<FriBidiChar> text(line.begin(), line.end());
    for (auto& c : text)
        if (c == U'\r' || c == U'\n' || c == 0x2029) c = U' ';
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    fribidi_get_bidi_types(text.data(), FriBidiStrIndex(n), types.data());
    // FriBidi applies the first parts of L1 to separators and the blanks before them; up to
    // rule I2 separators are plain neutrals, so hand them over as such.
    for (auto& t : types)
        if (t == FRIBIDI_TYPE_SS || t == FRIBIDI_TYPE_BS) t = FRIBIDI_TYPE_WS;
    fribidi_get_bracket_types(text.data(), FriBidiStrIndex(n), types.data(), brackets.data());
    FriBidiParType direction = !right_to_left ? FRIBIDI_PAR_ON : *right_to_left ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    std::vector<FriBidiLevel> levels(n, 0);
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), FriBidiStrIndex(n), &direction,
                                             levels.data()))
        std::fill(levels.begin(), levels.end(), FriBidiLevel(right_to_left.value_or(false) ? 1 : 0));

    out.levels.assign(levels.begin(), levels.end());
    out.order.resize(n);
    for (size_t i = 0; i < n; ++i) out.order[i] = uint32_t(i);
    uint8_t highest = *std::max_element(out.levels.begin(), out.levels.end());
    uint8_t lowest_odd = 255;
    for (uint8_t l : out.levels)
        if (l % 2) lowest_odd = std::min(lowest_odd, l);
    // L2: from the highest level down to the lowest odd one, reverse every run at or above it.
    for (int level = highest; level >= int(lowest_odd) && level > 0; --level) {
        size_t i = 0;
        while (i < n) {
            if (out.levels[out.order[i]] < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < n && out.levels[out.order[j]] >= level) ++j;
            std::reverse(out.order.begin() + std::ptrdiff_t(i), out.order.begin() + std::ptrdiff_t(j));
            i = j;
        }
    }
    return out;
}

namespace {
std::u32string display_line(std::u32string_view line, std::optional<bool> right_to_left) {
    VisualOrder v = visual_order(line, right_to_left);
    std::u32string shown;
    shown.reserve(line.size());
    for (uint32_t logical : v.order) {
        char32_t c = line[logical];
        shown += v.levels[logical] % 2 ? mirrored_bracket(c) : c;
    }
    // Our painter draws every glyph left to right and shapes nothing, so right-to-left words
    // stay in visual order here rather than being turned back into reading order.
    return shown;
}
}  // namespace

std::string display_string(std::string_view text, std::optional<bool> right_to_left) {
    // The common case: one pass over the bytes, no analysis. Every right-to-left character
    // is encoded with a lead byte of 0xD6..0xE0 or 0xEF.
    bool maybe = false;
    for (unsigned char c : text) maybe |= (c >= 0xD6 && c <= 0xE0) || c == 0xEF;
    if (!maybe) return std::string(text);
    std::u32string all = utf8_text::decode(text);
    if (!has_rtl(all)) return std::string(text);
    std::u32string out;
    size_t start = 0;
    for (;;) {
        size_t end = all.find(U'\n', start);
        std::u32string_view line =
            std::u32string_view(all).substr(start, end == std::u32string::npos ? std::u32string::npos : end - start);
        out += has_rtl(line) ? display_line(line, right_to_left) : std::u32string(line);
        if (end == std::u32string::npos) break;
        out += U'\n';
        start = end + 1;
    }
    return utf8_text::encode(out);
}

}  // namespace bidi
