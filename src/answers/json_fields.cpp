/*
 * Helpers that pull fields from parsed JSON, and a scanner that finds a line's top-level "type"
 * string without parsing the line. member(), string_of() and time_of() give null, empty or 0 for
 * anything missing or of another kind, so calls chain without checks. seconds_as_ms() turns
 * seconds in any JSON form into milliseconds, or 0. plain_type() walks the outer object key by key
 * with string_end() and value_end(), passing over each value's bytes; any shape it does not expect
 * gives none, and codex_event() then parses the line.
 */
#include "answers/json_fields.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "codex/codex.h"

namespace answers {

namespace {
// Past this a number of seconds is no time of this world (and its ms would overflow).
constexpr std::uint64_t kLastSecond = 253'402'300'799;  // 9999-12-31
constexpr std::size_t kNone = std::string_view::npos;

// The closing quote of the string opened at `open`: a quote after an even run of backslashes.
// memchr runs through a tool's long output far faster than a parser builds it.
std::size_t string_end(std::string_view s, std::size_t open) {
    for (std::size_t at = open + 1; at < s.size();) {
        const void* found = std::memchr(s.data() + at, '"', s.size() - at);
        if (!found) return kNone;
        const std::size_t quote = std::size_t(static_cast<const char*>(found) - s.data());
        // Counts the backslashes just before the quote, stopping at the opening quote: two are an
        // escaped backslash, so the quote closes; one escapes it.
        std::size_t slashes = 0;
        while (quote - slashes > open + 1 && s[quote - slashes - 1] == '\\') ++slashes;
        if (slashes % 2 == 0) return quote;
        at = quote + 1;
    }
    return kNone;
}

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_space(std::string_view s, std::size_t at) {
    while (at < s.size() && space(s[at])) ++at;
    return at;
}

// One past the value that starts at `at`; none when it does not end in the line.
std::size_t value_end(std::string_view s, std::size_t at) {
    if (at >= s.size()) return kNone;
    if (s[at] == '"') {
        const std::size_t end = string_end(s, at);
        return end == kNone ? kNone : end + 1;
    }
    // Braces and brackets are counted together, not matched by kind; string_end() skips those
    // inside strings.
    if (s[at] == '{' || s[at] == '[') {
        std::size_t depth = 0;
        for (std::size_t i = at; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '"') {
                i = string_end(s, i);
                if (i == kNone) return kNone;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return i + 1;
            }
        }
        return kNone;
    }
    // A number or a literal.
    while (at < s.size() && s[at] != ',' && s[at] != '}' && s[at] != ']' && !space(s[at])) ++at;
    // A number or literal ends at a comma, closer or space: for "12}" from 0 this gives 2.
    return at;
}

}  // namespace

// A pointer into `object`, valid while it lives; null for a null or non-object input or a missing
// key.
const nlohmann::json* member(const nlohmann::json* object, const char* key) {
    if (!object || !object->is_object()) return nullptr;
    auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}

std::string string_of(const nlohmann::json* value) {
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

std::uint64_t time_of(const nlohmann::json* value) {
    return value && value->is_string() ? codex::parse_ts(value->get_ref<const std::string&>()) : 0;
}

std::uint64_t seconds_as_ms(const nlohmann::json* value) {
    if (!value) return 0;
    std::uint64_t seconds = 0;
    // is_number_integer() is true for unsigned numbers too, so unsigned is tested first; what
    // reaches the next branch is negative.
    if (value->is_number_unsigned()) {
        seconds = value->get<std::uint64_t>();
    } else if (value->is_number_integer()) {
        return 0;  // negative
    } else if (value->is_number_float()) {
        const double d = value->get<double>();
        // !(d > 0) also refuses NaN and zero; seconds round to nearest, so 1.6 gives 2000 ms.
        if (!(d > 0) || d > double(kLastSecond)) return 0;
        seconds = std::uint64_t(std::llround(d));
    } else if (value->is_string()) {
        const std::string& s = value->get_ref<const std::string&>();
        // Digits only, no sign or space, and the whole string: "17" gives 17000 ms, "17s" or one
        // out of range gives 0.
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), seconds);
        if (ec != std::errc() || end != s.data() + s.size()) return 0;
    } else {
        return 0;
    }
    // kLastSecond keeps the product within uint64: at most about 2.5e14 ms.
    return seconds > kLastSecond ? 0 : seconds * 1000;
}

std::optional<std::string_view> plain_type(std::string_view line) {
    std::size_t at = skip_space(line, 0);
    // Only a line that opens an object; anything else is left to the parser.
    if (at >= line.size() || line[at] != '{') return std::nullopt;
    at = skip_space(line, at + 1);
    // The parser keeps the last of a key written twice; so does this.
    std::optional<std::string_view> type;
    for (;;) {
        // An empty object "{}" ends here, as its "}" is not a key's quote.
        if (at >= line.size() || line[at] != '"') return std::nullopt;
        const std::size_t key_end = string_end(line, at);
        if (key_end == kNone) return std::nullopt;
        const std::string_view key = line.substr(at + 1, key_end - at - 1);
        // Escaped keys are not decoded, so a line with one is not judged here.
        if (key.find('\\') != kNone) return std::nullopt;
        at = skip_space(line, key_end + 1);
        if (at >= line.size() || line[at] != ':') return std::nullopt;
        at = skip_space(line, at + 1);
        const std::size_t end = value_end(line, at);
        if (end == kNone) return std::nullopt;
        if (key == "type") {
            if (line[at] != '"') return std::nullopt;
            // Both quotes are cut off: a value "abc" at 10 ends at 15, giving 3 bytes from 11.
            type = line.substr(at + 1, end - at - 2);
            if (type->find('\\') != kNone) return std::nullopt;
        }
        at = skip_space(line, end);
        // A line that ends inside the object gives none.
        if (at >= line.size()) return std::nullopt;
        if (line[at] == '}') return type;
        if (line[at] != ',') return std::nullopt;
        at = skip_space(line, at + 1);
    }
}

}  // namespace answers
