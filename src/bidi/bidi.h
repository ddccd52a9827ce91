#pragma once
// Right-to-left text for a painter that draws glyphs left to right and shapes
// nothing: levels and visual order by the Unicode Bidirectional Algorithm.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bidi {

// Hebrew, Arabic and the other right-to-left scripts with their presentation forms.
bool is_rtl(char32_t ch);
bool has_rtl(std::u32string_view text);

struct VisualOrder {
    std::vector<uint32_t> order;  // entry v: the logical index shown at visual position v
    std::vector<uint8_t> levels;  // per character in logical order; odd runs right to left
};

// One line as one paragraph. `right_to_left`: none picks the direction from the first
// strong character, true and false force it. Levels are those of the rules up to I2
// (no per-line L1), the order is rule L2.
VisualOrder visual_order(std::u32string_view line, std::optional<bool> right_to_left);

// Text in display order, line by line, when it holds right-to-left characters: every
// character at its visual place from the left, brackets mirrored; other text unchanged.
// `right_to_left` as for visual_order: none takes each line's direction from its first strong
// character, false keeps lines left to right as the terminal does (code, diffs).
std::string display_string(std::string_view text, std::optional<bool> right_to_left = std::nullopt);

// "(" and ")", "<" and ">", "[" and "]", "{" and "}"; other characters unchanged.
char32_t mirrored_bracket(char32_t ch);

}  // namespace bidi
