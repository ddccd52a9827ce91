#include "app/clock.h"

namespace app {

std::uint64_t system_now_ms() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return ms > 0 ? std::uint64_t(ms) : 0;
}

namespace {
class SystemClock final : public Clock {
public:
    std::uint64_t now_ms() const override { return system_now_ms(); }
    Instant now() const override { return std::chrono::steady_clock::now(); }
};
}  // namespace

const Clock& system_clock() {
    static const SystemClock clock;
    return clock;
}

}  // namespace app
