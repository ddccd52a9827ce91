#pragma once
// Whether project folders are still there, asked by the sidebar every frame and looked at on
// disk only every few seconds per folder.
#include <chrono>
#include <map>
#include <string>

#include "clock/clock.h"

namespace app {

class FolderPresence {
public:
    static constexpr auto kRecheck = std::chrono::seconds(3);
    // True when the path is not a folder (gone, or a file now).
    bool missing(const std::string& path, Instant now);

private:
    struct Seen {
        bool missing = false;
        Instant at;
    };
    std::map<std::string, Seen> seen_;
};

}  // namespace app
