/*
 * Supplies the real clocks behind the Clock interface as one shared instance, plus hour-and-minute
 * formatting in local time.
 */
#include "clock/clock.h"

#include <cstdio>
#include <ctime>

#include "term/clock.h"

namespace app {

namespace {
class SystemClock final : public Clock {
public:
    std::uint64_t now_ms() const override { return term::now_ms(); }
    Instant now() const override { return std::chrono::steady_clock::now(); }
};
}  // namespace

const Clock& system_clock() {
    static const SystemClock clock;
    return clock;
}

std::string local_clock(std::uint64_t ms) {
    // Milliseconds are truncated to whole seconds; localtime_r fills a local tm without touching
    // shared state.
    std::time_t t = std::time_t(ms / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", tm.tm_hour, tm.tm_min);
    return buf;
}

}  // namespace app
