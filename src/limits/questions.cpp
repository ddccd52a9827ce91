/*
 * Reads the last non-empty lines of an agent's screen to tell whether the agent is waiting for the
 * user, and to pull out the question and its numbered choices. numbered_last_lines splits and
 * trims the screen, and the other readers work on its output. asks_you decides whether there is a
 * question at all. question runs asks_you first, then collects the "N. label" lines and looks
 * upward for the line that asks. Nothing is kept between calls.
 */
#include <array>

#include "limits/blocks.h"
#include "limits/limits.h"
#include "utf8_text/utf8_text.h"

namespace limits {

namespace {

// Only this many non-empty lines from the bottom are searched, so a prompt scrolled higher no
// longer counts.
constexpr size_t kQuestionWindow = 16;

// These are matched against lower-cased text whose lines are joined by line feeds, so each must be
// lower-case and a phrase broken over two screen lines does not match.
constexpr std::array<std::string_view, 13> kPromptPhrases = {
    "what to do differently",
    "do you want to proceed?",
    "do you want to make this edit",
    "do you want to allow",
    "do you want to create",
    "would you like to run the following command",
    "would you like to make the following edits",
    "would you like to grant these permissions",
    // Questions the tools ask before any work: trusting the folder, the permission mode, signing in.
    "yes, i trust this folder",
    "your default permission mode?",
    "trust this folder?",
    "press enter to continue",
    "paste or type your api key",
};

// These may come before a choice's number: white space, prompt marks and the box bar. Of these,
// only ❯ and › count as the selection marker in choice_line.
bool is_choice_mark(char32_t c) {
    return utf8_text::is_white_space(c) || c == U'>' || c == U'›' || c == U'│' || c == U'❯';
}

// Drops matching characters from both ends; if every character matches, the result is empty.
std::u32string trim_chars(std::u32string s, bool (*drop)(char32_t)) {
    size_t a = 0, b = s.size();
    while (a < b && drop(s[a])) ++a;
    while (b > a && drop(s[b - 1])) --b;
    return s.substr(a, b - a);
}

bool space_or_bar(char32_t c) { return utf8_text::is_white_space(c) || c == U'│'; }

std::string join(const std::vector<std::string>& lines, std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += sep;
        out += lines[i];
    }
    return out;
}

// The number of a choice line ("2. Blue", "│ ❯ 1. Yes"), whether the selection marker is on it,
// and the part of the screen it is in (parts are parted by rules: an input box has them).
struct ChoiceLine {
    // -1 means the line is not a choice line.
    int number = -1;
    bool marked = false;
    // Counts the rule lines seen so far, so choices on opposite sides of a rule fall in different
    // parts.
    int part = 0;
};

// Takes one or two digits that are followed by '.' and then white space. So "2. Blue" gives 2, "│
// ❯ 1. Yes" gives 1 and marked, and "3.14", "123. x" or a bare "1." give no number.
ChoiceLine choice_line(std::string_view line) {
    std::u32string text = utf8_text::decode(line);
    size_t k = 0;
    ChoiceLine out;
    for (; k < text.size() && is_choice_mark(text[k]); ++k) out.marked = out.marked || text[k] == U'❯' || text[k] == U'›';
    size_t digits = k;
    while (k < text.size() && text[k] >= U'0' && text[k] <= U'9' && k - digits < 2) ++k;
    if (k == digits || k + 1 >= text.size() || text[k] != U'.' || !utf8_text::is_white_space(text[k + 1])) return {};
    out.number = 0;
    for (size_t i = digits; i < k; ++i) out.number = out.number * 10 + int(text[i] - U'0');
    return out;
}

// A menu: a numbered choice with the selection marker on it, and the choice before or after it.
// Numbered lines in an agent's answer have no marker; one typed at the input prompt is alone in
// its box.
bool has_marked_choice(const std::vector<std::string>& lines) {
    // A line that is_rule takes starts a new part, and that rule line itself falls in the new
    // part.
    std::vector<ChoiceLine> choices;
    int part = 0;
    for (const auto& line : lines) {
        if (is_rule(line)) ++part;
        choices.push_back(choice_line(line));
        choices.back().part = part;
    }
    // Needs a marked choice and an unmarked one numbered one above or below it in the same part.
    // "❯ 1. Yes" with "2. No" is a menu; a lone "❯ 1. fix it" is not.
    for (const auto& marked : choices) {
        if (!marked.marked || marked.number < 0) continue;
        for (const auto& other : choices)
            if (!other.marked && other.number >= 0 && other.part == marked.part &&
                (other.number == marked.number + 1 || other.number + 1 == marked.number))
                return true;
    }
    return false;
}

}  // namespace

// The `<=` makes the text after the last line feed a line too. An empty screen gives one empty
// line, which is dropped. Indices count empty lines, so "a\n\nb" gives a at 0 and b at 2.
std::vector<ScreenLine> numbered_last_lines(std::string_view screen, size_t count) {
    std::vector<ScreenLine> lines;
    size_t start = 0;
    for (size_t index = 0; start <= screen.size(); ++index) {
        size_t end = screen.find('\n', start);
        if (end == std::string_view::npos) end = screen.size();
        std::string line = std::string(utf8_text::trim(screen.substr(start, end - start)));
        if (!line.empty()) lines.push_back({std::move(line), index});
        start = end + 1;
    }
    // Keeps the last `count` lines.
    if (lines.size() > count) lines.erase(lines.begin(), lines.end() - std::ptrdiff_t(count));
    return lines;
}

std::vector<std::string> last_lines(std::string_view screen, size_t count) {
    std::vector<std::string> lines;
    for (auto& line : numbered_last_lines(screen, count)) lines.push_back(std::move(line.text));
    return lines;
}

// The three tests are tried in order: a known prompt phrase, a key hint outside a limit block,
// then a marked menu.
bool asks_you(std::string_view shown) {
    const std::string screen = without_tips(shown);
    auto lines = last_lines(screen, kQuestionWindow);
    std::string text = utf8_text::to_lower(join(lines, "\n"));
    for (auto phrase : kPromptPhrases)
        if (text.find(phrase) != std::string::npos) return true;
    for (const auto& line : block_lines(screen, kQuestionWindow))
        if (!line.limit_block && has_key_hint(line.lower)) return true;
    return has_marked_choice(lines);
}

// This takes the choices from the screen as given, not as without_tips returns it. It still gives
// none when asks_you holds but no choice line shows.
std::optional<Question> question(std::string_view screen) {
    if (!asks_you(screen)) return std::nullopt;
    auto lines = last_lines(screen, kQuestionWindow);
    Question q;
    std::optional<size_t> first;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::u32string line = utf8_text::decode(lines[i]);
        size_t k = 0;
        while (k < line.size() && is_choice_mark(line[k])) ++k;
        // Unlike choice_line, this takes a single digit and needs no space after the '.', so
        // "1.Yes" counts and "10. x" is skipped.
        if (line.size() < k + 2 || line[k] < U'0' || line[k] > U'9' || line[k + 1] != U'.') continue;
        std::u32string label = trim_chars(line.substr(k + 2), utf8_text::is_white_space);
        while (!label.empty() && label.back() == U'│') label.pop_back();
        label = trim_chars(label, utf8_text::is_white_space);
        if (label.empty()) continue;
        if (!first) first = i;
        char digit = char(line[k]);
        bool taken = false;
        // When a digit repeats, its first label is the one kept.
        for (const auto& [d, _] : q.choices) taken |= d == digit;
        if (!taken) q.choices.emplace_back(digit, utf8_text::encode(label));
    }
    if (!first) return std::nullopt;
    q.text = "The agent is asking you something.";
    // Counts down from the line above the first choice, and takes the nearest line that ends in
    // '?' once spaces and bars are trimmed.
    for (size_t i = *first; i-- > 0;) {
        std::u32string line = trim_chars(utf8_text::decode(lines[i]), space_or_bar);
        if (!line.empty() && line.back() == U'?') {
            q.text = utf8_text::encode(line);
            break;
        }
    }
    return q;
}

}  // namespace limits
