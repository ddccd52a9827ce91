#include <algorithm>
#include <optional>

#include "limits/blocks.h"
#include "limits/limits.h"
#include "utf8_text/utf8_text.h"

namespace limits {

namespace {
constexpr size_t kLimitWindow = 14;

// Where the reset time is told: the first "reset", else the first "try again".
size_t reset_phrase(std::string_view text, size_t from = 0) {
    size_t at = text.find("reset", from);
    return at != std::string_view::npos ? at : text.find("try again", from);
}

// A limit that was reached: "limit reached", or "hit your" with "limit" one or two words on
// ("hit your limit", "hit your usage limit", "hit your 5-hour limit", "hit your weekly limit").
// "Approaching usage limit" and "less than 5% of your 5h limit left" are warnings and none.
// The position of the last such phrase in `text`.
std::optional<size_t> last_reached(std::string_view text) {
    std::optional<size_t> found;
    for (size_t at = text.find("limit reached"); at != std::string_view::npos; at = text.find("limit reached", at + 1))
        found = std::max(found.value_or(0), at);
    constexpr std::string_view hit = "hit your ";
    for (size_t at = text.find(hit); at != std::string_view::npos; at = text.find(hit, at + 1)) {
        size_t word = at + hit.size();
        for (int words = 0; words < 3 && word < text.size(); ++words) {
            if (text.substr(word).starts_with("limit")) {
                found = std::max(found.value_or(0), at);
                break;
            }
            size_t space = text.find(' ', word);
            if (space == std::string_view::npos) break;
            word = space + 1;
        }
    }
    return found;
}
}  // namespace

bool tells_limit_reached(std::string_view lower) { return last_reached(lower).has_value(); }

bool continues_by_itself(std::string_view screen) {
    for (const auto& line : block_lines(screen, kLimitWindow))
        if (line.limit_block && line.lower.find("continu") != std::string::npos && has_key_hint(line.lower)) return true;
    return false;
}

std::optional<LimitMessage> limit_message(std::string_view screen) {
    auto lines = numbered_last_lines(screen, kLimitWindow);
    for (size_t i = lines.size(); i-- > 0;) {
        std::string line = utf8_text::to_lower(lines[i].text);
        if (!last_reached(line)) continue;
        if (size_t at = reset_phrase(line); at != std::string::npos)
            return LimitMessage{line.substr(at), line, lines[i].index};
    }
    std::string joined;
    std::vector<size_t> line_ends;
    for (size_t i = 0; i < lines.size(); ++i) {
        joined += (i ? " " : "") + utf8_text::to_lower(lines[i].text);
        line_ends.push_back(joined.size());
    }
    std::optional<size_t> start = last_reached(joined);
    if (!start) return std::nullopt;
    size_t at = reset_phrase(joined, *start);
    if (at == std::string::npos) return std::nullopt;
    // The message ends with the line that tells the reset; what the screen shows below it is no part of it.
    const auto line_of = [&](size_t pos) {
        return size_t(std::find_if(line_ends.begin(), line_ends.end(), [&](size_t e) { return e > pos; }) -
                      line_ends.begin());
    };
    size_t end = line_ends[line_of(at)];
    return LimitMessage{joined.substr(at), joined.substr(*start, end - *start), lines[line_of(*start)].index};
}

std::optional<Limit> detect(std::string_view screen, uint64_t now_ms, const Zone& zone) {
    auto message = limit_message(screen);
    if (!message) return std::nullopt;
    return read(message->reset, now_ms, zone);
}

}  // namespace limits
