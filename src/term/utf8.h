#pragma once
// UTF-8 helpers shared by the screen model, the screen readers and bidi.
#include <string>
#include <string_view>

namespace term {

void append_utf8(std::string& out, char32_t ch);
std::string to_utf8(std::u32string_view text);
// Decodes UTF-8; each invalid sequence becomes U+FFFD.
std::u32string decode_utf8(std::string_view bytes);
std::string to_valid_utf8(std::string_view bytes);

bool is_unicode_space(char32_t ch);
// Drops Unicode white space at both ends.
std::string trim_whitespace(std::string_view text);
// Full Unicode lower-casing, character by character.
std::string to_lower(std::string_view text);

}  // namespace term
