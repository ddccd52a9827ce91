#include <array>

#include "limits/limits.h"
#include "utf8_text/utf8_text.h"

namespace limits {

namespace {
constexpr size_t kLimitWindow = 14;
constexpr std::array<std::string_view, 3> kLimitPhrases = {"hit your usage limit", "hit your limit", "limit reached"};

// Where the reset time is told: the first "reset", else the first "try again".
size_t reset_phrase(std::string_view text, size_t from = 0) {
    size_t at = text.find("reset", from);
    return at != std::string_view::npos ? at : text.find("try again", from);
}
}  // namespace

std::optional<Limit> detect(std::string_view screen, uint64_t now_ms, const Zone& zone) {
    auto lines = last_lines(screen, kLimitWindow);
    for (size_t i = lines.size(); i-- > 0;) {
        std::string line = utf8_text::to_lower(lines[i]);
        bool limit = line.find("limit reached") != std::string::npos ||
                     line.find("hit your limit") != std::string::npos || line.find("usage limit") != std::string::npos;
        if (!limit) continue;
        if (size_t at = reset_phrase(line); at != std::string::npos)
            return read(std::string_view(line).substr(at), now_ms, zone);
    }
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) joined += (i ? " " : "") + lines[i];
    joined = utf8_text::to_lower(joined);
    std::optional<size_t> start;
    for (auto phrase : kLimitPhrases)
        if (size_t at = joined.rfind(phrase); at != std::string::npos) start = std::max(start.value_or(0), at);
    if (!start) return std::nullopt;
    size_t at = reset_phrase(joined, *start);
    if (at == std::string::npos) return std::nullopt;
    return read(std::string_view(joined).substr(at), now_ms, zone);
}

}  // namespace limits
