#pragma once
// UTF-8 helpers: decoding and encoding, Unicode white space, character counts, lower case.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace utf8_text {

// The code point starting at `pos`, advancing `pos` past it. An invalid or cut sequence gives
// U+FFFD and advances one byte, so every byte is consumed exactly once.
char32_t next(std::string_view text, std::size_t& pos);

// Unicode White_Space (tab to carriage return, space, U+0085, no-break spaces, the U+2000 range,
// line and paragraph separators, ideographic space).
bool is_white_space(char32_t c);

// Appends one code point (invalid ones as U+FFFD).
void append(std::string& out, char32_t c);
std::string encode(std::u32string_view text);
// Decodes UTF-8; each invalid sequence becomes one U+FFFD.
std::u32string decode(std::string_view bytes);
std::string to_valid(std::string_view bytes);
// Full Unicode lower-casing, character by character.
std::string to_lower(std::string_view text);

std::string_view trim(std::string_view text);
std::vector<std::string_view> split_white_space(std::string_view text);

// Number of code points (each invalid byte counts as one).
std::size_t length(std::string_view text);
// The first `count` code points of the text.
std::string_view first_chars(std::string_view text, std::size_t count);
// The last `count` code points of the text.
std::string_view last_chars(std::string_view text, std::size_t count);

}  // namespace utf8_text
