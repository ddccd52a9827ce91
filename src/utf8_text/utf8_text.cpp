/*
 * Walks UTF-8 one code point at a time with next, which the counting, trimming, splitting and
 * visible functions share. It converts between UTF-8 and UTF-32 with append, encode and decode,
 * and lower_case decodes non-ASCII runs before mapping them through the C.UTF-8 locale. Invalid
 * input never stops these functions: next turns it into U+FFFD one byte at a time, and decode
 * turns each bad sequence into one U+FFFD.
 */
#include "utf8_text/utf8_text.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>

namespace utf8_text {

char32_t next(std::string_view text, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    // The lead byte sets the length: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3 and 11110xxx 4. A
    // continuation byte, or 0xF8 and above, gives 0, which is invalid.
    std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (len == 1) return char32_t(text[pos++] & 0x7F);
    if (len == 0 || pos + len > text.size()) {
        ++pos;
        return U'\uFFFD';
    }
    // 0x7F >> len keeps the lead's payload bits. For len 2 the mask is 0x1F, so 0xC3 gives 3, and
    // with continuation 0xA9 the result is 3 << 6 | 0x29 = 0xE9.
    char32_t c = lead & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return U'\uFFFD';
        }
        c = (c << 6) | (byte(pos + i) & 0x3F);
    }
    static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin rejects overlong forms, such as C0 80 decoding to 0, which is below 0x80. Values above
    // U+10FFFF and UTF-16 surrogates are rejected as well.
    if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return U'\uFFFD';
    }
    pos += len;
    return c;
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

char32_t visible_char(char32_t c) {
    // Each C0 control maps to its picture, so tab (0x09) becomes U+2409.
    if (c < 0x20) return 0x2400 + c;
    if (c == 0x7F) return 0x2421;
    if (c >= 0x80 && c <= 0x9F) return 0xFFFD;
    return c;
}

std::string visible(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) append(out, visible_char(next(text, pos)));
    return out;
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim(std::string_view text) {
    // end is the byte just after the last non-white character seen, so trailing white space of any
    // byte width is cut. Text that is empty or all white space gives an empty view.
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
        // A word ends at the byte where the white character starts, so multi-byte spaces such as
        // U+3000 separate words without ending up inside them.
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
    // The count rises once per call to next, and every path in next advances pos by at least one
    // byte, so the loop ends.
    for (std::size_t pos = 0; pos < text.size(); ++count) next(text, pos);
    return count;
}

std::string_view first_chars(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (; count > 0 && pos < text.size(); --count) next(text, pos);
    return text.substr(0, pos);
}

std::string_view last_chars(std::string_view text, std::size_t count) {
    std::size_t total = length(text);
    // The whole text is counted first, then total − count code points are skipped from the front.
    // For "héllo" with count 2, three are skipped and "lo" is returned.
    if (total <= count) return text;
    std::size_t pos = 0;
    for (std::size_t skip = total - count; skip > 0; --skip) next(text, pos);
    return text.substr(pos);
}

void append(std::string& out, char32_t ch) {
    // Out-of-range values and surrogates are written as U+FFFD (three bytes) instead of a sequence
    // no decoder accepts.
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = 0xFFFD;
    if (ch < 0x80) {
        out += char(ch);
    } else if (ch < 0x800) {
        out += char(0xC0 | (ch >> 6));
        out += char(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += char(0xE0 | (ch >> 12));
        out += char(0x80 | ((ch >> 6) & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    } else {
        out += char(0xF0 | (ch >> 18));
        out += char(0x80 | ((ch >> 12) & 0x3F));
        out += char(0x80 | ((ch >> 6) & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    }
}

std::string encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t ch : text) append(out, ch);
    return out;
}

std::u32string decode(std::string_view b) {
    std::u32string out;
    out.reserve(b.size());
    size_t i = 0;
    while (i < b.size()) {
        unsigned char c = b[i];
        if (c < 0x80) {
            out += char32_t(c);
            ++i;
            continue;
        }
        // Continuation bytes and the leads C0 and C1 give len 0, so those overlong two-byte forms
        // never decode.
        int len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        char32_t ch = len == 4 ? c & 0x07 : len == 3 ? c & 0x0F : c & 0x1F;
        int got = 1;
        while (len && got < len && i + got < b.size() && (static_cast<unsigned char>(b[i + got]) & 0xC0) == 0x80) {
            ch = (ch << 6) | (static_cast<unsigned char>(b[i + got]) & 0x3F);
            ++got;
        }
        bool overlong = (len == 3 && ch < 0x800) || (len == 4 && ch < 0x10000);
        if (!len || got < len || overlong || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
            out += char32_t(0xFFFD);
            // A bad sequence skips the lead and the continuation bytes already read. E2 82
            // followed by 'A' gives one U+FFFD and then 'A'.
            i += len ? std::max(got, 1) : 1;
            continue;
        }
        out += ch;
        i += size_t(len);
    }
    return out;
}

std::string to_valid(std::string_view bytes) { return encode(decode(bytes)); }

namespace {

std::string lower_case(std::string_view text, std::vector<std::uint32_t>* from) {
    // The locale is created once per process. When C.UTF-8 is unavailable it is null, and
    // non-ASCII characters keep their case.
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    std::string out;
    out.reserve(text.size());
    if (from) from->reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        if (c < 0x80) {  // the common case, without decoding
            out += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
            if (from) from->push_back(static_cast<std::uint32_t>(i));
            ++i;
            continue;
        }
        // j stops after the lead's continuation bytes, so decode sees one character, or one broken
        // run, at a time.
        size_t j = i + 1;
        while (j < text.size() && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80) ++j;
        for (char32_t ch : decode(text.substr(i, j - i)))
            append(out, utf8 ? char32_t(towlower_l(wint_t(ch), utf8)) : ch);
        // Every byte just appended maps back to i, the start of its source character, whatever
        // length the lower case has.
        if (from) from->resize(out.size(), static_cast<std::uint32_t>(i));
        i = j;
    }
    return out;
}

}  // namespace

std::string to_lower(std::string_view text) { return lower_case(text, nullptr); }

std::string to_lower(std::string_view text, std::vector<std::uint32_t>& from) {
    from.clear();
    return lower_case(text, &from);
}

}  // namespace utf8_text
