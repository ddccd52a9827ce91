/*
 * Decodes UTF-8 one code point at a time, checking the second byte against a narrowed range so
 * that overlong forms, surrogates and values above U+10FFFF are refused, and builds validation,
 * repair and trimming on that one decoder. sanitise copies each valid sequence byte for byte and
 * writes one U+FFFD for each maximal invalid part, so its output always passes valid. trim walks
 * forward twice, because decode cannot step backwards.
 */
#include "app/utf8.h"

namespace app::utf8 {

// Reads s[pos] without a check, so it needs pos < s.size(); every caller here loops only while its
// position is in range.
Decoded decode(std::string_view s, std::size_t pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) return {b0, 1, true};
    std::size_t need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // Lead bytes C0 and C1 fall to the invalid branch, because they could only spell values below
    // 0x80. For example, C3 A9 gives cp = 0x03, then (0x03 << 6) | 0x29 = 0xE9, with length 2.
    if (b0 >= 0xC2 && b0 <= 0xDF) need = 1, cp = b0 & 0x1F;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2, cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // overlong
        if (b0 == 0xED) hi = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3, cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // overlong
        if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        return {0xFFFD, 1, false};
    }
    for (std::size_t k = 1; k <= need; ++k) {
        // A sequence cut off by the end of the text has length k, which is the lead plus the good
        // continuations already read. For example, a lone E2 82 at the end gives U+FFFD with
        // length 2.
        if (pos + k >= s.size()) return {0xFFFD, k, false};
        unsigned char b = byte(pos + k);
        // The offending byte is not counted, so the next decode starts at it. For example, E0 80
        // fails here at k = 1 with length 1, and the 80 then makes a second U+FFFD.
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return {0xFFFD, k, false};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, need + 1, true};
}

bool valid(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        Decoded d = decode(text, i);
        if (!d.valid) return false;
        i += d.len;
    }
    return true;
}

// The lead byte marks the length and each continuation byte carries 6 bits. For example, U+20AC
// becomes E2 82 AC.
void append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string sanitise(std::string_view text) {
    // Valid text is copied in one go, without rebuilding it sequence by sequence.
    if (valid(text)) return std::string(text);
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        Decoded d = decode(text, i);
        if (d.valid) out.append(text.substr(i, d.len));
        else append(out, 0xFFFD);
        i += d.len;
    }
    return out;
}

bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string_view trim(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        Decoded d = decode(text, start);
        // An invalid sequence decodes as U+FFFD, which is not a space, so trimming stops there.
        if (!is_space(d.cp)) break;
        start += d.len;
    }
    // Walk forward and remember where the last non-space code point ended.
    std::size_t end = start;
    for (std::size_t i = start; i < text.size();) {
        Decoded d = decode(text, i);
        i += d.len;
        if (!is_space(d.cp)) end = i;
    }
    return text.substr(start, end - start);
}

}  // namespace app::utf8
