/*
 * Reads a terminal screen as trimmed lines split at '\n', with blank lines and box-drawing rules
 * ending a block. without_tips drops tip rows and the rows under them in their block. block_lines
 * marks each line whose block tells of a reached limit. has_key_hint looks for Enter or Esc hints
 * that are not about interrupting.
 */
#include "limits/blocks.h"

#include <cctype>

#include "limits/limits.h"
#include "utf8_text/utf8_text.h"

namespace limits {

bool is_rule(std::string_view line) {
    std::u32string text = utf8_text::decode(line);
    // Fewer than three code points, for example a lone '─', is not taken as a rule; U+2500 to
    // U+257F is the box-drawing block.
    if (text.size() < 3) return false;
    for (char32_t c : text)
        if (c < 0x2500 || c > 0x257F) return false;
    return true;
}

namespace {

// "interrupt", or its start where a narrow terminal cut the line short ("inter…").
bool interrupts(std::string_view rest) {
    constexpr std::string_view word = "interrupt";
    size_t n = 0;
    while (n < rest.size() && n < word.size() && rest[n] == word[n]) ++n;
    // "inter…" matches, as does the full word; "integrate" stops at "int" with no '…' after it, so
    // it does not.
    return n == word.size() || (n > 0 && rest.substr(n).starts_with("\u2026"));
}

// The row begins, after its marks ("⎿", "※", spaces), with "Tip:".
bool begins_tip(std::string_view row) {
    size_t at = 0;
    while (at < row.size() && !std::isalnum(static_cast<unsigned char>(row[at]))) ++at;
    std::string_view word = row.substr(at, 4);
    return word.size() == 4 && utf8_text::to_lower(word) == "tip:";
}

}  // namespace

std::string without_tips(std::string_view screen) {
    std::string out;
    out.reserve(screen.size());
    bool in_tip = false;
    // The <= makes the text after the last newline count as a row even when it is empty, so a
    // trailing newline survives: "a\n" gives back "a\n".
    for (size_t start = 0; start <= screen.size();) {
        size_t end = screen.find('\n', start);
        if (end == std::string_view::npos) end = screen.size();
        std::string_view row = screen.substr(start, end - start);
        std::string_view line = utf8_text::trim(row);
        if (line.empty() || is_rule(line))
            in_tip = false;
        else
            in_tip = in_tip || begins_tip(line);
        // A tip row's text is dropped but its newline is still written, so the row count stays the
        // same.
        if (!in_tip) out += row;
        if (end < screen.size()) out += '\n';
        start = end + 1;
    }
    return out;
}

bool has_key_hint(std::string_view lower) {
    for (std::string_view key : {"enter to ", "esc to "}) {
        for (size_t at = lower.find(key); at != std::string_view::npos; at = lower.find(key, at + 1)) {
            bool word_start = at == 0 || !std::isalnum(static_cast<unsigned char>(lower[at - 1]));
            std::string_view rest = lower.substr(at + key.size());
            if (word_start && !rest.empty() && std::isalpha(static_cast<unsigned char>(rest[0])) && !interrupts(rest))
                return true;
        }
    }
    return false;
}

std::vector<BlockLine> block_lines(std::string_view screen, size_t count) {
    std::vector<BlockLine> lines;
    std::vector<size_t> block;                  // of each line
    std::vector<bool> limit_blocks(1, false);  // of each block
    bool open = false;                          // the last block has a line
    for (size_t start = 0; start <= screen.size();) {
        size_t end = screen.find('\n', start);
        if (end == std::string_view::npos) end = screen.size();
        std::string_view line = utf8_text::trim(screen.substr(start, end - start));
        start = end + 1;
        if (line.empty() || is_rule(line)) {
            // A new block starts only after a block that got a line, so a run of blank lines
            // leaves no empty blocks.
            if (open) limit_blocks.push_back(false);
            open = false;
            continue;
        }
        open = true;
        lines.push_back({utf8_text::to_lower(line), false});
        block.push_back(limit_blocks.size() - 1);
        if (tells_limit_reached(lines.back().lower)) limit_blocks.back() = true;
    }
    for (size_t i = 0; i < lines.size(); ++i) lines[i].limit_block = limit_blocks[block[i]];
    if (lines.size() > count) lines.erase(lines.begin(), lines.end() - std::ptrdiff_t(count));
    return lines;
}

}  // namespace limits
