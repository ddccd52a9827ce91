#pragma once
// The housekeeping's frames while typed "continue" waits for its Enter and for the agent to take
// it: it asks for one every 50 ms then.
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "app/quillmesh.h"
#include "support/eventually.h"
#include "support/manual_clock.h"

namespace testing_support {

// Frames every 50 ms on `clock`, from `from` on at the pace of the real clock the agents' terminals
// run on, until `done` holds (a minute at most). `frame` numbers them clear of the every-45th
// frames' usage-limit looks, and is left on one of those: the caller's next look, 45 on, is one.
inline bool frames_until(app::Quillmesh& q, ManualClock& clock, std::uint64_t& frame, std::uint64_t from,
                         const std::function<bool()>& done) {
    const auto start = std::chrono::steady_clock::now();
    const bool held = eventually(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const auto passed = std::chrono::steady_clock::now() - start;
            clock.ms = from + std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(passed).count());
            frame += 1 + ((frame + 1) % 45 == 0);
            q.set_frame(frame);
            q.tick();
            return done();
        },
        std::chrono::seconds(60));
    frame = (frame / 45 + 1) * 45;
    return held;
}

}  // namespace testing_support
