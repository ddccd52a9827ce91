#include <algorithm>
#include <array>

#include "limits/limits.h"
#include "utf8_text/utf8_text.h"

namespace limits {

namespace {
constexpr size_t kLimitWindow = 14;
// Wordings of a limit that was reached. "Approaching usage limit" is a warning and none of them.
constexpr std::array<std::string_view, 3> kLimitPhrases = {"hit your usage limit", "hit your limit", "limit reached"};

// Where the reset time is told: the first "reset", else the first "try again".
size_t reset_phrase(std::string_view text, size_t from = 0) {
    size_t at = text.find("reset", from);
    return at != std::string_view::npos ? at : text.find("try again", from);
}

bool reached(std::string_view line) {
    for (auto phrase : kLimitPhrases)
        if (line.find(phrase) != std::string_view::npos) return true;
    return false;
}
}  // namespace

std::optional<LimitMessage> limit_message(std::string_view screen) {
    auto lines = last_lines(screen, kLimitWindow);
    for (size_t i = lines.size(); i-- > 0;) {
        std::string line = utf8_text::to_lower(lines[i]);
        if (!reached(line)) continue;
        if (size_t at = reset_phrase(line); at != std::string::npos) return LimitMessage{line.substr(at), line};
    }
    std::string joined;
    std::vector<size_t> line_ends;
    for (size_t i = 0; i < lines.size(); ++i) {
        joined += (i ? " " : "") + utf8_text::to_lower(lines[i]);
        line_ends.push_back(joined.size());
    }
    std::optional<size_t> start;
    for (auto phrase : kLimitPhrases)
        if (size_t at = joined.rfind(phrase); at != std::string::npos) start = std::max(start.value_or(0), at);
    if (!start) return std::nullopt;
    size_t at = reset_phrase(joined, *start);
    if (at == std::string::npos) return std::nullopt;
    // The message ends with the line that tells the reset; what the screen shows below it is no part of it.
    size_t end = *std::find_if(line_ends.begin(), line_ends.end(), [&](size_t e) { return e > at; });
    return LimitMessage{joined.substr(at), joined.substr(*start, end - *start)};
}

std::optional<Limit> detect(std::string_view screen, uint64_t now_ms, const Zone& zone) {
    auto message = limit_message(screen);
    if (!message) return std::nullopt;
    return read(message->reset, now_ms, zone);
}

}  // namespace limits
