#pragma once
// UTF-8 helpers: decoding and encoding, Unicode white space, character counts, lower case.
#include <cstddef>
#include <cstdint>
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

// C0 controls, DEL and the C1 controls: what a terminal or a line editor may act on.
bool is_control(char32_t c);
// What to draw for a character: a control's picture from the U+2400 block (DEL as U+2421, C1
// controls as U+FFFD), so it cannot move or cut drawn text; other characters unchanged.
char32_t visible_char(char32_t c);
// The text with every character as `visible_char` draws it; invalid bytes become U+FFFD.
std::string visible(std::string_view text);

// Appends one code point (invalid ones as U+FFFD).
void append(std::string& out, char32_t c);
std::string encode(std::u32string_view text);
// Decodes UTF-8; each invalid sequence becomes one U+FFFD.
std::u32string decode(std::string_view bytes);
std::string to_valid(std::string_view bytes);
// Full Unicode lower-casing, character by character.
std::string to_lower(std::string_view text);
// The same, with the offset in `text` of the character each byte of the result was made from: a
// letter whose lower case has another length (U+0130 is two bytes, its lower case one) shifts
// every byte after it.
std::string to_lower(std::string_view text, std::vector<std::uint32_t>& from);

std::string_view trim(std::string_view text);
std::vector<std::string_view> split_white_space(std::string_view text);

// Number of code points (each invalid byte counts as one).
std::size_t length(std::string_view text);
// The first `count` code points of the text.
std::string_view first_chars(std::string_view text, std::size_t count);
// The last `count` code points of the text.
std::string_view last_chars(std::string_view text, std::size_t count);

}  // namespace utf8_text
