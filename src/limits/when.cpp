/*
 * Formats a moment for a notice in the given zone, naming the weekday, day and month only when it
 * falls on a different calendar day from now.
 */
#include <array>
#include <cstdio>

#include "limits/limits.h"

namespace limits {

std::string when(uint64_t at_ms, uint64_t now_ms, const Zone& zone) {
    static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Both moments are cut to whole seconds and broken down in the same zone, so "same day" means
    // the same local day.
    std::tm at = zone.local(std::time_t(at_ms / 1000)), now = zone.local(std::time_t(now_ms / 1000));
    // "HH:MM" needs five characters and the terminating NUL.
    char clock[8];
    std::snprintf(clock, sizeof clock, "%02d:%02d", at.tm_hour, at.tm_min);
    if (at.tm_year == now.tm_year && at.tm_yday == now.tm_yday) return std::string("at ") + clock;
    char day[40];
    // The modulo keeps the table index in range whatever the fields hold.
    std::snprintf(day, sizeof day, "on %s %d %s", kDays[size_t(at.tm_wday) % 7], at.tm_mday,
                  kMonths[size_t(at.tm_mon) % 12]);
    std::string out = day;
    if (at.tm_year != now.tm_year) out += " " + std::to_string(at.tm_year + 1900);
    return out + " at " + clock;
}

}  // namespace limits
