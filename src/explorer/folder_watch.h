#pragma once
// The folders the tree shows, read on a thread and read again every 3 s while the panel shows
// them. In an idle window a deadline of the repaint wakes the loop for the next read, and a frame
// is drawn only when a listing changed.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "clock/clock.h"
#include "explorer/entry.h"

namespace gui {
class Repaint;
}

namespace explorer {

class FolderWatch : public std::enable_shared_from_this<FolderWatch> {
public:
    static constexpr auto kEvery = std::chrono::seconds(3);

    // A frame that shows the panel starts: the listings that came in are taken.
    void begin_frame();
    // The entries last read of `folder` in display order; none before its first read. The folder
    // counts as shown in this frame.
    const std::vector<Entry>* entries(const std::string& folder);
    // That frame ends: the shown folders that are due are read on a thread, and the repaint wakes
    // the loop when the next one is due.
    void end_frame(const app::Clock& clock, const std::shared_ptr<gui::Repaint>& repaint);
    // Every folder is due now (the reload button).
    void read_again();
    // Whether a read is on its way.
    bool reading() const;
    // Reads started so far, one per folder.
    std::uint64_t reads() const { return reads_; }

private:
    struct Shared {
        mutable std::mutex mutex;
        std::map<std::string, std::vector<Entry>> arrived;  // changed listings not taken yet
        std::set<std::string> pending;                      // folders being read
    };
    void take_arrived();
    void step(const app::Clock& clock, const std::shared_ptr<gui::Repaint>& repaint);

    // The UI thread's own.
    std::map<std::string, std::vector<Entry>> listed_;
    std::map<std::string, app::Instant> asked_;  // when each folder's last read started
    std::set<std::string> shown_, shown_now_;    // the last frame's folders, this frame's
    std::uint64_t reads_ = 0;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace explorer
