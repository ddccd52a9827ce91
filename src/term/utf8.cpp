/*
 * Converts between UTF-8 bytes and code points, turning surrogates, values above U+10FFFF and
 * malformed sequences into U+FFFD. decode_utf8 is the one decoder: to_valid_utf8, trim_whitespace
 * and to_lower pass text through it and back out through append_utf8, so what they return is
 * well-formed UTF-8. to_lower keeps one C.UTF-8 locale for the whole process, made on its first
 * call.
 */
#include "term/utf8.h"

#include <locale.h>
#include <wctype.h>

namespace term {

void append_utf8(std::string& out, char32_t ch) {
  // Replacing bad values here keeps every encoder path well-formed: for example, 0xD800 is written
  // as the three bytes of U+FFFD.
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

std::string to_utf8(std::u32string_view text) {
  std::string out;
  // Each code point takes at least one byte, so this is a lower bound on the size.
  out.reserve(text.size());
  for (char32_t ch : text) append_utf8(out, ch);
  return out;
}

std::u32string decode_utf8(std::string_view b) {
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
    // C0, C1 and bare continuation bytes get length 0, and so become U+FFFD one byte at a time.
    int len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    char32_t ch = len == 4 ? c & 0x07 : len == 3 ? c & 0x0F : c & 0x1F;
    int got = 1;
    while (len && got < len && i + got < b.size() && (static_cast<unsigned char>(b[i + got]) & 0xC0) == 0x80) {
      ch = (ch << 6) | (static_cast<unsigned char>(b[i + got]) & 0x3F);
      ++got;
    }
    // A two-byte form cannot be overlong, because C0 and C1 already got length 0. For example, E0
    // 80 80 decodes to 0, which is below 0x800, so it is rejected.
    bool overlong = (len == 3 && ch < 0x800) || (len == 4 && ch < 0x10000);
    if (!len || got < len || overlong || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
      out += char32_t(0xFFFD);
      // Skips only the bytes read, so the byte that broke the sequence is read afresh: E2 82 41
      // gives U+FFFD and then 'A'.
      i += len ? std::max(got, 1) : 1;
      continue;
    }
    out += ch;
    i += size_t(len);
  }
  return out;
}

std::string to_valid_utf8(std::string_view bytes) { return to_utf8(decode_utf8(bytes)); }

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string trim_whitespace(std::string_view text) {
  std::u32string s = decode_utf8(text);
  // Trims code points, not bytes, so multi-byte spaces such as U+3000 are dropped whole.
  size_t a = 0, b = s.size();
  while (a < b && is_unicode_space(s[a])) ++a;
  while (b > a && is_unicode_space(s[b - 1])) --b;
  return to_utf8(std::u32string_view(s).substr(a, b - a));
}

std::string to_lower(std::string_view text) {
  // If newlocale fails this stays null, and non-ASCII characters are then copied unchanged.
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char c = text[i];
    if (c < 0x80) {  // the common case, without decoding
      // Adding 32 maps 'A' to 'Z' onto 'a' to 'z'.
      out += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
      ++i;
      continue;
    }
    // Takes the lead byte with its continuation bytes and decodes only that slice; a malformed
    // slice comes out as U+FFFD.
    size_t j = i + 1;
    while (j < text.size() && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80) ++j;
    for (char32_t ch : decode_utf8(text.substr(i, j - i)))
      append_utf8(out, utf8 ? char32_t(towlower_l(wint_t(ch), utf8)) : ch);
    i = j;
  }
  return out;
}

}  // namespace term
