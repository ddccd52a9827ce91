#include "codex/codex.h"
#include "utf8_text/utf8_text.h"

namespace codex {

namespace {

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

}  // namespace

std::uint64_t parse_ts(std::string_view text) {
    // Positions count characters, so decode the first 23 of them.
    std::u32string chars;
    for (std::size_t pos = 0; pos < text.size() && chars.size() < 23;) chars += utf8_text::next(text, pos);
    if (chars.size() < 19) return 0;
    bool bad = false;
    auto field = [&](std::size_t from, std::size_t len) {
        std::int64_t v = 0;
        for (std::size_t i = from; i < from + len; ++i) {
            if (chars[i] < U'0' || chars[i] > U'9') bad = true;
            v = v * 10 + (chars[i] - U'0');
        }
        return v;
    };
    std::int64_t year = field(0, 4), month = field(5, 2), day = field(8, 2);
    std::int64_t hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    // Out-of-range fields would land on some other day; they are as unreadable as letters.
    if (bad || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return 0;
    std::int64_t ms = 0;
    if (chars.size() > 19 && chars[19] == U'.') {
        int digits = 0;
        for (std::size_t i = 20; i < chars.size() && digits < 3 && chars[i] >= U'0' && chars[i] <= U'9'; ++i, ++digits)
            ms = ms * 10 + (chars[i] - U'0');
        for (; digits < 3; ++digits) ms *= 10;
    }
    std::int64_t total =
        ((days_from_civil(year, unsigned(month), unsigned(day)) * 24 + hour) * 60 + minute) * 60 + second;
    total = total * 1000 + ms;
    return total < 0 ? 0 : std::uint64_t(total);
}

}  // namespace codex
