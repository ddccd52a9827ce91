#pragma once
// Each project's other conversations, scanned on a thread of their own at most every 10 s while
// the board shows them. The UI thread only looks up and copies; it never reads a transcript.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/step_cache.h"
#include "clock/clock.h"
#include "conversations/conversations.h"

namespace gui {
class Repaint;
}

namespace app {

namespace board {

// The cached conversation list of one project.
struct ConvEntry {
    std::vector<conversations::Conv> convs;  // as the last scan returned it
    std::optional<Instant> loaded;           // when the last scan stored its result
    bool busy = false;                       // a scan of this project runs
};

}  // namespace board

struct ConvCache {
    std::mutex mutex;
    std::map<std::string, board::ConvEntry> entries;  // by project folder
};

// A copy of the project's cache entry: its list (possibly stale, empty before the first scan)
// and when a scan stored it. When it was never loaded or more than 10 s ago and no scan runs,
// starts one with the open ids, which stores its result and asks for a repaint.
board::ConvEntry cached_convs(const std::shared_ptr<ConvCache>& cache, const std::shared_ptr<gui::Repaint>& repaint,
                              const std::string& project_folder, const std::vector<std::string>& open_ids,
                              const Clock& clock, const StartThread& start = detached_thread);

}  // namespace app
