#pragma once
// What "Read aloud" does with a reply before the synthesizer gets it.
#include <string>
#include <string_view>

namespace app {

// Hebrew when the right-to-left characters are more than a third of the letters.
bool counts_as_hebrew(std::string_view text);

// The first letter of the text is a right-to-left one (Hebrew, Arabic and their forms); false
// when a left-to-right letter comes first or there is no letter.
bool starts_right_to_left(std::string_view text);

// Markdown reduced to what is worth hearing: fenced code blocks go, and so do the characters
// "#", "*", "_", "`" and "|"; every remaining line ends in a line feed.
std::string speakable_text(std::string_view markdown);

}  // namespace app
