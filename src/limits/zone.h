#pragma once
// Local calendar time in a time zone, as localtime_r and mktime give it.
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

namespace limits {

class Zone {
public:
    virtual ~Zone() = default;
    virtual std::tm local(std::time_t t) const = 0;
    // mktime semantics: fields out of range carry over; tm_isdst -1 lets the zone decide; -1 on failure.
    virtual std::time_t make(std::tm fields) const = 0;
};

// The system's local time zone.
const Zone& system_zone();

// An installed zone by its name, matched without regard to case ("europe/berlin" finds
// Europe/Berlin); null when there is no such zone here.
std::unique_ptr<Zone> named_zone(std::string_view name);

}  // namespace limits
