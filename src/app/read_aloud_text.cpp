/*
 * Prepares a reply for Read aloud. counts_as_hebrew and starts_right_to_left walk the text one
 * code point at a time and sort each one with right_to_left and alphabetic. speakable_text works
 * apart from them: it drops fenced code and markup characters line by line.
 */
#include "app/read_aloud_text.h"

#include <locale.h>
#include <wctype.h>

#include "utf8_text/utf8_text.h"

namespace app {

namespace {

bool right_to_left(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool alphabetic(char32_t c) {
    // Setting bit 0x20 folds upper-case ASCII onto lower case, so one range test covers both.
    if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    if (c < 0xAA) return false;
    // The C library's Unicode tables, independent of the user's locale.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return utf8 && iswalpha_l(wint_t(c), utf8);
}

}  // namespace

bool counts_as_hebrew(std::string_view text) {
    std::size_t r = 0, l = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = utf8_text::next(text, i);
        r += right_to_left(c);
        l += alphabetic(c);
    }
    // Right-to-left letters are usually alphabetic too, so l includes r. With 4 Hebrew and 6 Latin
    // letters, r=4 and l=10, and 12 > 10 gives true.
    return 3 * r > l;
}

bool starts_right_to_left(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = utf8_text::next(text, i);
        if (right_to_left(c)) return true;
        if (alphabetic(c)) return false;
    }
    return false;
}

std::string speakable_text(std::string_view markdown) {
    std::string out;
    bool in_code = false;
    while (!markdown.empty()) {
        std::size_t end = markdown.find('\n');
        std::string_view line = markdown.substr(0, end);
        markdown = end == std::string_view::npos ? std::string_view() : markdown.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::size_t first = line.find_first_not_of(" \t");
        // A fence may be indented. It flips code mode, and the fence line itself is never spoken.
        if (first != std::string_view::npos && line.substr(first).starts_with("```")) {
            in_code = !in_code;
            continue;
        }
        if (in_code) continue;
        for (char c : line)
            if (c != '#' && c != '*' && c != '_' && c != '`' && c != '|') out += c;
        out += '\n';
    }
    return out;
}

}  // namespace app
