#include "cloud_sync/cloud_sync.h"

namespace cloud_sync {

void CloudSync::publish(MacSetup record, bool force) {
    std::lock_guard lock(mutex_);
    pending_ = std::move(record);
    forced_ = forced_ || force;
}

std::optional<MacSetup> CloudSync::pending() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

bool CloudSync::forced() const {
    std::lock_guard lock(mutex_);
    return forced_;
}

}  // namespace cloud_sync
