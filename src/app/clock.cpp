/*
 * Serves one static Clock from system_clock: milliseconds from term::now_ms and instants from
 * std::chrono::steady_clock.
 */
#include "app/clock.h"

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

}  // namespace app
