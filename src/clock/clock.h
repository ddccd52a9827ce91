#pragma once
// Time as the model sees it: wall-clock milliseconds since the Unix epoch for everything stored
// (0 when the clock reads before 1970), and monotonic instants for intervals, never stored.
// Injected so that tests can move time without sleeping.
#include <chrono>
#include <cstdint>
#include <string>

namespace app {

using Instant = std::chrono::steady_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint64_t now_ms() const = 0;
    virtual Instant now() const = 0;
};

// The system's clocks.
const Clock& system_clock();

// "HH:MM" of a moment (ms since the epoch) in the local time zone.
std::string local_clock(std::uint64_t ms);

}  // namespace app
