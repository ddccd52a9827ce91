#pragma once
// The sync handle as the main struct holds it. The worker thread that writes this machine's
// record and reads the others' comes with sync; until then a published record waits here.
#include <mutex>
#include <optional>

#include "cloud_sync/mac_setup.h"

namespace cloud_sync {

class CloudSync {
public:
    // Replaces the record waiting to be written; with force the next write is due at once.
    void publish(MacSetup record, bool force);

    // The record waiting to be written, if any, and whether it was forced.
    std::optional<MacSetup> pending() const;
    bool forced() const;

private:
    mutable std::mutex mutex_;
    std::optional<MacSetup> pending_;
    bool forced_ = false;
};

}  // namespace cloud_sync
