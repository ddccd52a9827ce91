#pragma once
// Background jobs a test runs by hand, in place of detached threads; `refuse` makes starting fail.
#include <functional>
#include <utility>
#include <vector>

#include "app/step_cache.h"

namespace testing_support {

struct ManualThreads {
    std::vector<std::function<void()>> jobs;
    int asked = 0;
    bool refuse = false;
    app::StartThread start() {
        return [this](std::function<void()> job) {
            ++asked;
            if (refuse) return false;
            jobs.push_back(std::move(job));
            return true;
        };
    }
    void run_all() {
        auto pending = std::move(jobs);
        jobs.clear();
        for (auto& job : pending) job();
    }
};

}  // namespace testing_support
