#pragma once
// A clock that moves only when a test moves it.
#include <chrono>
#include <cstdint>

#include "clock/clock.h"

namespace testing_support {

class ManualClock final : public app::Clock {
public:
    std::uint64_t ms = 1'700'000'000'000;  // a wall-clock reading of 2023
    app::Instant instant = app::Instant(std::chrono::hours(1000));

    std::uint64_t now_ms() const override { return ms; }
    app::Instant now() const override { return instant; }

    void advance(std::chrono::milliseconds by) {
        ms += std::uint64_t(by.count());
        instant += by;
    }
};

}  // namespace testing_support
