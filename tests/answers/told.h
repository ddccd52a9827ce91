#pragma once
// The answer watch's `changed` callback, for a test that waits until what it tells holds.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace answers_testing {

class Told {
public:
    void operator()() {
        // Under the lock, so that a test between its look and its wait cannot miss it.
        { std::lock_guard lock(mutex_); }
        changed_.notify_all();
    }
    // Whether `holds` came true; checked at each call, up to a limit that only stops a hung test.
    template <class Pred>
    bool until(Pred holds, std::chrono::seconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, holds);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace answers_testing
