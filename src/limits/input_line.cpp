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
}  // namespace

std::optional<std::string> input_line(std::string_view screen) {
    auto lines = last_lines(screen, kInputWindow);
    for (size_t i = lines.size(); i-- > 0;) {
        std::u32string line = trimmed(utf8_text::decode(lines[i]));
        if (line.empty() || (line[0] != U'❯' && line[0] != U'›' && line[0] != U'>')) continue;
        if (line.size() > 1 && !utf8_text::is_white_space(line[1])) continue;
        std::u32string rest = trimmed(line.substr(1));
        // "› 1. Switch to …": the selected choice of a menu, not an input line.
        if (rest.size() >= 2 && rest[0] >= U'0' && rest[0] <= U'9' && rest[1] == U'.') return std::nullopt;
        return utf8_text::encode(rest);
    }
    return std::nullopt;
}

}  // namespace limits
