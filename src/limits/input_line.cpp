#include <cstdint>

#include "limits/limits.h"
#include "utf8_text/utf8_text.h"

namespace limits {

namespace {
// The agents draw their input line a few lines above the bottom, under it only a footer.
constexpr size_t kInputWindow = 6;

bool border(char32_t c) { return utf8_text::is_white_space(c) || c == U'│'; }

std::u32string trimmed(std::u32string s) {
    size_t a = 0, b = s.size();
    while (a < b && border(s[a])) ++a;
    while (b > a && border(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// The text after a line's prompt mark ("❯", "›" or ">" and a space); none without one.
std::optional<std::u32string> after_prompt_mark(std::string_view text) {
    std::u32string line = trimmed(utf8_text::decode(text));
    if (line.empty() || (line[0] != U'❯' && line[0] != U'›' && line[0] != U'>')) return std::nullopt;
    if (line.size() > 1 && !utf8_text::is_white_space(line[1])) return std::nullopt;
    return trimmed(line.substr(1));
}

// The input line among the screen's last lines, as its index there.
std::optional<size_t> input_line_at(const std::vector<ScreenLine>& lines) {
    for (size_t i = lines.size(); i-- > 0;)
        if (after_prompt_mark(lines[i].text)) return i;
    return std::nullopt;
}

// How much of what was sent must show in its line: a long message is cut or wrapped there.
constexpr size_t kSentShown = 40;

// "› 1. Switch to …": the selected choice of a menu, not an input line.
bool menu_choice(const std::u32string& rest) {
    return rest.size() >= 2 && rest[0] >= U'0' && rest[0] <= U'9' && rest[1] == U'.';
}
}  // namespace

std::optional<std::string> input_line(std::string_view screen) {
    auto lines = numbered_last_lines(screen, kInputWindow);
    auto at = input_line_at(lines);
    if (!at) return std::nullopt;
    std::u32string rest = *after_prompt_mark(lines[*at].text);
    if (menu_choice(rest)) return std::nullopt;
    return utf8_text::encode(rest);
}

std::string sent_text(std::string_view input_row, std::string_view typed) {
    auto rest = after_prompt_mark(input_row);
    if (rest && menu_choice(*rest)) return std::string();
    if (rest && !rest->empty()) return utf8_text::encode(*rest);
    return std::string(utf8_text::trim(typed));
}

std::optional<size_t> sent_line(std::string_view screen, std::string_view sent) {
    const std::u32string want = utf8_text::decode(utf8_text::first_chars(utf8_text::trim(sent), kSentShown));
    if (want.empty()) return std::nullopt;
    auto lines = numbered_last_lines(screen, SIZE_MAX);
    // The input line itself holds the text until the agent takes it.
    std::vector<ScreenLine> bottom(lines.end() - std::ptrdiff_t(std::min(lines.size(), kInputWindow)), lines.end());
    std::optional<size_t> input = input_line_at(bottom);
    const size_t end = input ? lines.size() - bottom.size() + *input : lines.size();
    for (size_t i = end; i-- > 0;) {
        auto shown = after_prompt_mark(lines[i].text);
        if (shown && shown->starts_with(want)) return lines[i].index;
    }
    return std::nullopt;
}

}  // namespace limits
