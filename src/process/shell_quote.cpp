/*
 * Quotes text for shells in two styles: whole single-quoted words for command lines parsed at
 * once, and backslash-escaped paths typed into an interactive shell. A path with control
 * characters or bytes that are not UTF-8 falls back to one $'…' word, built by walking it
 * character by character. Also tells whether argument text already chooses a session.
 */
#include "process/shell_quote.h"

#include <algorithm>
#include <array>

#include "utf8_text/utf8_text.h"

namespace app {

namespace {

// A control character (C0, DEL, C1) or a byte that is not part of valid UTF-8: what a
// terminal or line editor may act on instead of taking it as text.
bool unprintable(std::string_view text, std::size_t start, std::size_t end, char32_t c) {
    // U+FFFD counts as invalid only when its bytes are not U+FFFD's own three-byte encoding, so a
    // real replacement character in the text stays printable.
    bool invalid = c == U'\uFFFD' && text.substr(start, end - start) != "\xEF\xBF\xBD";
    return invalid || utf8_text::is_control(c);
}

bool needs_ansi_c_quoting(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t start = pos;
        char32_t c = utf8_text::next(text, pos);
        if (unprintable(text, start, pos, c)) return true;
    }
    return false;
}

std::string ansi_c_quote(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "$'";
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t start = pos;
        char32_t c = utf8_text::next(text, pos);
        // '!' goes out as bytes too, like unprintable characters; e.g. a tab byte 0x09 gives
        // kHex[0] and kHex[9], so "\x09".
        if (unprintable(text, start, pos, c) || c == '!') {
            for (std::size_t i = start; i < pos; ++i) {
                unsigned char byte = static_cast<unsigned char>(text[i]);
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            }
        } else {
            // Inside $'…' a backslash or quote would end or change the word, so each gets a
            // backslash.
            if (c == '\\' || c == '\'') out += '\\';
            out.append(text.substr(start, pos - start));
        }
    }
    return out + "'";
}

}  // namespace

std::string shell_quote(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string shell_quote_operand(std::string_view text) {
    // E.g. "-x" becomes "' -x'", which no option parser takes as "-x".
    if (text.starts_with('-')) return shell_quote(" " + std::string(text));
    return shell_quote(text);
}

std::string shell_escape_path(std::string_view path) {
    // The "./" prefix comes before the quoting check, so both output forms keep it.
    std::string word = path.starts_with('-') ? "./" + std::string(path) : std::string(path);
    if (needs_ansi_c_quoting(word)) return ansi_c_quote(word);
    static constexpr std::string_view kSpecial = " '\"\\()&;$`!*?[]{}<>|#";
    std::string out;
    for (char c : word) {
        if (kSpecial.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    // '~' is not in kSpecial; escaping it at the start stops tilde expansion.
    if (out.starts_with('~')) out.insert(0, "\\");
    return out;
}

bool user_picks_session(std::string_view claude_args) {
    static constexpr std::array<std::string_view, 5> kFlags = {"-r", "-c", "--continue", "--session-id", "--resume"};
    // The long options that take a value take it after "=" too.
    static constexpr std::array<std::string_view, 2> kJoined = {"--session-id=", "--resume="};
    auto words = utf8_text::split_white_space(claude_args);
    // E.g. "--resume=abc" matches by its prefix; "--resumed" matches neither list.
    return std::any_of(words.begin(), words.end(), [](std::string_view word) {
        return std::find(kFlags.begin(), kFlags.end(), word) != kFlags.end() ||
               std::any_of(kJoined.begin(), kJoined.end(), [&](std::string_view flag) { return word.starts_with(flag); });
    });
}

}  // namespace app
