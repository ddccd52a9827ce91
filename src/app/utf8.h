#pragma once
// UTF-8 helpers for text that comes from outside (paths, terminal titles, files).
#include <cstddef>
#include <string>
#include <string_view>

namespace app::utf8 {

// One code point at `pos`: its value and length in bytes. An invalid sequence gives U+FFFD with
// the length of its maximal invalid part (at least 1), as decoders that replace errors count it.
struct Decoded {
    char32_t cp;
    std::size_t len;
    bool valid;
};
Decoded decode(std::string_view text, std::size_t pos);

bool valid(std::string_view text);

// The text with every invalid sequence replaced by U+FFFD.
std::string sanitise(std::string_view text);

void append(std::string& out, char32_t cp);

// Unicode White_Space.
bool is_space(char32_t cp);

// The text without white space at either end.
std::string_view trim(std::string_view text);

}  // namespace app::utf8
