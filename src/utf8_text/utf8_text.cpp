#include "utf8_text/utf8_text.h"

namespace utf8_text {

char32_t next(std::string_view text, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (len == 1) return char32_t(text[pos++] & 0x7F);
    if (len == 0 || pos + len > text.size()) {
        ++pos;
        return U'\uFFFD';
    }
    char32_t c = lead & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return U'\uFFFD';
        }
        c = (c << 6) | (byte(pos + i) & 0x3F);
    }
    static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return U'\uFFFD';
    }
    pos += len;
    return c;
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string_view trim(std::string_view text) {
    std::size_t begin = 0, end = 0, pos = 0;
    bool seen = false;
    while (pos < text.size()) {
        std::size_t start = pos;
        if (is_white_space(next(text, pos))) continue;
        if (!seen) begin = start;
        seen = true;
        end = pos;
    }
    return seen ? text.substr(begin, end - begin) : std::string_view();
}

std::vector<std::string_view> split_white_space(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t pos = 0, word = std::string_view::npos;
    while (pos < text.size()) {
        std::size_t start = pos;
        bool space = is_white_space(next(text, pos));
        if (space && word != std::string_view::npos) {
            words.push_back(text.substr(word, start - word));
            word = std::string_view::npos;
        } else if (!space && word == std::string_view::npos) {
            word = start;
        }
    }
    if (word != std::string_view::npos) words.push_back(text.substr(word));
    return words;
}

std::size_t length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) next(text, pos);
    return count;
}

std::string_view last_chars(std::string_view text, std::size_t count) {
    std::size_t total = length(text);
    if (total <= count) return text;
    std::size_t pos = 0;
    for (std::size_t skip = total - count; skip > 0; --skip) next(text, pos);
    return text.substr(pos);
}

}  // namespace utf8_text
