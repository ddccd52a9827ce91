#pragma once
// Whether project folders are still there, asked by the sidebar every frame and looked at on
// disk only every few seconds per folder.
#include <chrono>
#include <map>
#include <string>

#include "clock/clock.h"
#include "process/folder_state.h"

namespace app {

class FolderPresence {
public:
    static constexpr auto kRecheck = std::chrono::seconds(3);
    // How the folder was at the last look, looked at again once that is kRecheck old.
    process::FolderState state(const std::string& path, Instant now);
    // True when the path is no folder now (gone, something else there, or out of reach).
    bool missing(const std::string& path, Instant now) { return !state(path, now).folder(); }

private:
    struct Seen {
        process::FolderState state;
        Instant at;
    };
    std::map<std::string, Seen> seen_;
};

}  // namespace app
