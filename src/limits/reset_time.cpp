#include <array>
#include <cctype>
#include <charconv>
#include <limits>
#include <utility>

#include "limits/limits.h"

namespace limits {

namespace {

constexpr uint64_t kSecond = 1'000, kMinute = 60'000, kHour = 3'600'000, kDay = 86'400'000;
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                      "jul", "aug", "sep", "oct", "nov", "dec"};

std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && separators.find(text[i]) != std::string_view::npos) ++i;
        size_t start = i;
        while (i < text.size() && separators.find(text[i]) == std::string_view::npos) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

template <class T>
std::optional<T> number(std::string_view s) {
    T v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// An unsigned 32-bit number with an optional leading "+".
std::optional<uint32_t> u32(std::string_view s) {
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty() || !std::isdigit(static_cast<unsigned char>(s[0]))) return std::nullopt;
    return number<uint32_t>(s);
}

// A unit's length in ms: days, hours and minutes by their first letter, seconds by their usual
// spellings; 0 for any other word (milliseconds too: no agent waits that little).
uint64_t unit_ms(std::string_view unit) {
    if (unit.empty() || unit.starts_with("ms")) return 0;
    constexpr std::array<std::string_view, 5> kSeconds = {"s", "sec", "secs", "second", "seconds"};
    for (std::string_view seconds : kSeconds)
        if (unit == seconds) return kSecond;
    return unit[0] == 'd' ? kDay : unit[0] == 'h' ? kHour : unit[0] == 'm' ? kMinute : 0;
}

bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Where the run of characters that `is` takes, from `from` on, ends.
size_t run_end(std::string_view text, size_t from, bool (*is)(char)) {
    while (from < text.size() && is(text[from])) ++from;
    return from;
}

// A number at the start of `text` ("20", "1.5"), as a whole part and a decimal fraction; `text`
// is left after it. None without a digit first.
struct Amount {
    uint64_t whole = 0;
    std::string_view fraction;  // the digits after the point
};
std::optional<Amount> amount(std::string_view& text) {
    const size_t digits = run_end(text, 0, digit);
    if (!digits) return std::nullopt;
    Amount a;
    a.whole = number<uint64_t>(text.substr(0, digits)).value_or(kNever);
    size_t end = digits;
    if (end + 1 < text.size() && text[end] == '.' && digit(text[end + 1])) {
        end = run_end(text, end + 1, digit);
        a.fraction = text.substr(digits + 1, end - digits - 1);
    }
    text.remove_prefix(end);
    return a;
}

// So many units in ms; a part of a ms counts as a whole one (a reset is better waited for a ms
// longer than missed), and what the clock cannot hold is the end of time.
uint64_t amount_ms(const Amount& a, uint64_t size) {
    uint64_t ms = a.whole > kNever / size ? kNever : a.whole * size;
    // Nine digits of a fraction are finer than a ms of a day, and keep the product in range.
    uint64_t scale = 1, parts = 0;
    for (char d : a.fraction.substr(0, 9)) {
        scale *= 10;
        parts = parts * 10 + uint64_t(d - '0');
    }
    return later(ms, (parts * size + scale - 1) / scale);
}

// "in 2h 30m", "in 5 hours", "in 20s", "in 1m30s", "in 1.5 seconds", "in 2 days 3 hours 5
// minutes": a total, or none.
std::optional<uint64_t> relative(std::string_view text) {
    size_t in = text.find(" in ");
    if (in == std::string_view::npos) return std::nullopt;
    std::string rest(text.substr(in + 4));
    for (char& c : rest)
        if (c == ',') c = ' ';
    uint64_t total = 0;
    bool found = false;
    const auto read = [&] { return found ? std::optional(total) : std::nullopt; };
    std::optional<Amount> pending;  // a number whose unit is the next word
    for (std::string_view word : split(rest, " \t\n\r\f\v")) {
        // A word holds amounts each with its unit ("1m30s"), or only a number, or only the unit of
        // the number before it; what follows the last unit ("5m.") is not read.
        std::optional<Amount> n = amount(word);
        if (!n) n = std::exchange(pending, std::nullopt);
        if (!n) return read();
        for (; n; n = amount(word)) {
            if (word.empty()) {
                pending = n;
                break;
            }
            const size_t letters = run_end(word, 0, letter);
            const uint64_t size = unit_ms(word.substr(0, letters));
            if (!size) return read();
            total = later(total, amount_ms(*n, size));
            found = true;
            word.remove_prefix(letters);
        }
    }
    return read();
}

struct Date {
    int month = 0, day = 0;
    std::optional<int> year;  // only when written out in full ("oct 5th, 2025")
};

std::optional<Date> month_and_day(const std::vector<std::string_view>& words) {
    std::optional<Date> found;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i].size() < 3) continue;
        int month = 0;
        for (size_t m = 0; m < kMonths.size(); ++m)
            if (words[i].substr(0, 3) == kMonths[m]) month = int(m) + 1;
        if (!month) continue;
        std::string_view day = words[i + 1];
        while (!day.empty() && std::isalpha(static_cast<unsigned char>(day.back()))) day.remove_suffix(1);
        auto d = day.empty() ? std::nullopt : u32(day);
        if (!d) continue;
        Date date{month, int(std::min<uint32_t>(*d, 100000)), std::nullopt};
        if (i + 2 < words.size() && words[i + 2].size() == 4)
            if (auto y = number<int>(words[i + 2]); y && *y >= 1970) date.year = *y;
        found = date;
    }
    return found;
}

struct Clock {
    int hour = 0, minute = 0;
};

// "5pm", "9:30am", "15:00"; none for any other word.
std::optional<Clock> clock_time(std::string_view word) {
    enum { None, Am, Pm } half = None;
    std::string_view core = word;
    if (word.ends_with("pm"))
        half = Pm;
    else if (word.ends_with("am"))
        half = Am;
    if (half != None) core.remove_suffix(2);
    std::string_view hour_text, minute_text;
    if (size_t colon = core.find(':'); colon != std::string_view::npos) {
        hour_text = core.substr(0, colon);
        minute_text = core.substr(colon + 1);
    } else if (half != None) {
        hour_text = core;
        minute_text = "0";
    } else {
        return std::nullopt;
    }
    auto hour = u32(hour_text), minute = u32(minute_text);
    if (!hour || !minute || *hour >= 24 || *minute >= 60) return std::nullopt;
    uint32_t h = *hour;
    if (half != None) {
        if (h < 1 || h > 12) return std::nullopt;
        h = half == Pm ? (h == 12 ? 12 : h + 12) : (h == 12 ? 0 : h);
    }
    return Clock{int(h), int(*minute)};
}

// "(europe/berlin)": the zone the message's clock times are in.
std::unique_ptr<Zone> bracketed_zone(std::string_view text) {
    for (size_t open = text.find('('); open != std::string_view::npos; open = text.find('(', open + 1)) {
        size_t close = text.find(')', open);
        if (close == std::string_view::npos) break;
        std::string_view inside = text.substr(open + 1, close - open - 1);
        if (inside.find('/') != std::string_view::npos || inside == "utc")
            if (auto zone = named_zone(inside)) return zone;
    }
    return nullptr;
}

}  // namespace

Limit read(std::string_view text, uint64_t now_ms, const Zone& zone) { return read_shown(text, now_ms, now_ms, zone); }

Limit read_shown(std::string_view text, uint64_t shown_ms, uint64_t now_ms, const Zone& given_zone) {
    if (auto total = relative(text)) return Limit::at(later(now_ms, *total));
    now_ms = shown_ms;  // a time of day is the next one after the message showed

    auto own_zone = bracketed_zone(text);
    const Zone& zone = own_zone ? *own_zone : given_zone;
    std::string spaced = replace_all(replace_all(std::string(text), " pm", "pm"), " am", "am");
    auto words = split(spaced, " \t\n\r\f\v(),.");
    auto date = month_and_day(words);
    for (std::string_view word : words) {
        auto clock = clock_time(word);
        if (!clock) continue;
        std::tm fields = zone.local(std::time_t(now_ms / 1000));
        fields.tm_sec = 0;
        fields.tm_min = clock->minute;
        fields.tm_hour = clock->hour;
        fields.tm_isdst = -1;
        if (date) {
            fields.tm_mday = date->day;
            fields.tm_mon = date->month - 1;
            if (date->year) fields.tm_year = *date->year - 1900;
        }
        std::tm asked = fields;
        std::time_t t = zone.make(fields);
        if (t < 0) return Limit::no_time();
        // A moment more than a minute past is the next one; a year written out is taken as it is.
        if (uint64_t(t) * 1000 + kMinute < now_ms && !(date && date->year)) {
            if (date)
                asked.tm_year += 1;
            else
                asked.tm_mday += 1;
            asked.tm_isdst = -1;
            t = zone.make(asked);
            if (t < 0) return Limit::no_time();
        }
        return Limit::at(uint64_t(t) * 1000);
    }
    return Limit::no_time();
}

uint64_t later(uint64_t at, uint64_t ms) { return at > kNever - ms ? kNever : at + ms; }

}  // namespace limits
