#pragma once
// The git sync handle as the main struct holds it: idle, nothing watched, no thread. The checker
// comes with git sync.
#include <string>

namespace git_sync {

class GitSync {
public:
    // Asks for a full check of the folder next. Returns at once.
    void check_now(const std::string& folder) {}
};

}  // namespace git_sync
