#pragma once
// Which way a line of the message box reads.
#include <string_view>

namespace compose {

// True when the line's first strong character is right to left. Strong characters are the
// right-to-left ones, ASCII letters and letters from U+00AA up; digits, spaces and punctuation
// are not. A line without one reads left to right.
bool is_rtl_line(std::u32string_view line);

}  // namespace compose
