#include <cstdint>

#include "limits/blocks.h"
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

// Every line of the screen, empty ones too, as shown and trimmed.
struct Line {
    std::string_view shown;
    std::string text;
};

std::vector<Line> all_lines(std::string_view screen) {
    std::vector<Line> lines;
    for (size_t start = 0; start <= screen.size();) {
        size_t end = screen.find('\n', start);
        if (end == std::string_view::npos) end = screen.size();
        std::string_view shown = screen.substr(start, end - start);
        lines.push_back({shown, std::string(utf8_text::trim(shown))});
        start = end + 1;
    }
    return lines;
}

// A line of a draft under its first: indented below the text after the prompt mark.
bool draft_line(const Line& line) {
    if (line.text.empty() || is_rule(line.text) || after_prompt_mark(line.text)) return false;
    const std::u32string shown = utf8_text::decode(line.shown.substr(0, 4));
    return !shown.empty() && utf8_text::is_white_space(shown[0]);
}

// The input line: the last line with a prompt mark among the screen's last lines, or above them
// one whose draft goes on down into them (a draft of many lines pushes its first line, the one
// with the mark, out of them). Its first and last line, indices into `lines`.
struct Input {
    size_t first = 0, last = 0;
};
std::optional<Input> input_at(const std::vector<Line>& lines) {
    std::vector<size_t> window;  // bottom up
    for (size_t i = lines.size(); i-- > 0 && window.size() < kInputWindow;)
        if (!lines[i].text.empty()) window.push_back(i);
    for (size_t i : window) {
        if (!after_prompt_mark(lines[i].text)) continue;
        // A line the agent wrapped, or a draft's next lines, go on right under it.
        size_t last = i;
        while (last + 1 < lines.size() && draft_line(lines[last + 1])) ++last;
        return Input{i, last};
    }
    for (size_t i : window) {
        if (!draft_line(lines[i])) continue;
        size_t k = i;  // the draft's blank lines between its paragraphs belong to it
        while (k > 0 && (lines[k - 1].text.empty() || draft_line(lines[k - 1]))) --k;
        if (k > 0 && after_prompt_mark(lines[k - 1].text)) return Input{k - 1, i};
    }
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
    const std::vector<Line> lines = all_lines(screen);
    auto at = input_at(lines);
    if (!at) return std::nullopt;
    std::u32string rest = *after_prompt_mark(lines[at->first].text);
    if (menu_choice(rest)) return std::nullopt;
    std::string text = utf8_text::encode(rest);
    for (size_t i = at->first + 1; i <= at->last; ++i)
        if (!lines[i].text.empty()) text += "\n" + lines[i].text;
    return text;
}

std::string sent_text(std::string_view input_row, std::string_view typed) {
    auto rest = after_prompt_mark(input_row);
    if (rest && menu_choice(*rest)) return std::string();
    if (rest && !rest->empty()) return utf8_text::encode(*rest);
    // A message of several lines shows its first after the mark.
    typed = utf8_text::trim(typed);
    return std::string(utf8_text::trim(typed.substr(0, typed.find('\n'))));
}

std::optional<size_t> sent_line(std::string_view screen, std::string_view sent) {
    const std::u32string want = utf8_text::decode(utf8_text::first_chars(utf8_text::trim(sent), kSentShown));
    if (want.empty()) return std::nullopt;
    const std::vector<Line> lines = all_lines(screen);
    // The input line itself holds the text until the agent takes it.
    auto input = input_at(lines);
    for (size_t i = input ? input->first : lines.size(); i-- > 0;) {
        auto shown = after_prompt_mark(lines[i].text);
        if (shown && shown->starts_with(want)) return i;
    }
    return std::nullopt;
}

}  // namespace limits
