#include "term/paste.h"

#include <algorithm>

#include "utf8_text/utf8_text.h"

namespace term {

namespace {

constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

std::string without_markers(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        std::string_view rest = text.substr(i);
        if (rest.starts_with(kPasteStart) || rest.starts_with(kPasteEnd)) {
            i += kPasteStart.size();
            continue;
        }
        out += text[i++];
    }
    return out;
}

}  // namespace

std::string sanitize_pasted(std::string_view text) {
    // Markers first: once every ESC is gone they could not be recognised any more, and their
    // leftovers would be typed as text.
    std::u32string chars = utf8_text::decode(without_markers(text));
    std::string out;
    out.reserve(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        if (c == U'\r') {
            if (i + 1 < chars.size() && chars[i + 1] == U'\n') continue;
            c = U'\n';  // a lone CR is a line end too (old Mac text), never a bare Enter
        }
        if (utf8_text::is_control(c) && c != U'\n' && c != U'\t') continue;
        utf8_text::append(out, c);
    }
    return out;
}

std::string paste_bytes(std::string_view text, bool bracketed) {
    std::string clean = sanitize_pasted(text);
    if (bracketed) return std::string(kPasteStart) + clean + std::string(kPasteEnd);
    std::replace(clean.begin(), clean.end(), '\n', '\r');
    return clean;
}

std::string stage_bytes(std::string_view text) { return paste_bytes(text, true); }

}  // namespace term
