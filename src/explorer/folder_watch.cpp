/*
 * Keeps the tree's folder listings fresh while the panel shows them. Each frame records the
 * folders it drew, and at the frame's end those not read for kEvery are read together on a
 * detached thread. The thread and the UI thread meet only in the Shared block under its mutex: the
 * thread puts changed listings in `arrived` and clears `pending`, and the UI thread moves them
 * into `listed_` at the next begin_frame or step. The order per frame is begin_frame, entries for
 * each folder drawn, then end_frame; step also runs from the repaint's deadline between frames.
 */
#include "explorer/folder_watch.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "explorer/explorer.h"
#include "gui/repaint.h"

namespace explorer {

void FolderWatch::take_arrived() {
    std::lock_guard lock(shared_->mutex);
    // Map assignment keeps only the newest listing, whether a folder arrived more than once before
    // being taken or is already listed.
    for (auto& [folder, entries] : shared_->arrived) listed_[folder] = std::move(entries);
    shared_->arrived.clear();
}

void FolderWatch::begin_frame() {
    take_arrived();
    // shown_ still holds the last frame's folders, so a step run by the deadline between frames
    // reads those.
    shown_now_.clear();
}

const std::vector<Entry>* FolderWatch::entries(const std::string& folder) {
    shown_now_.insert(folder);
    auto it = listed_.find(folder);
    return it == listed_.end() ? nullptr : &it->second;
}

void FolderWatch::end_frame(const app::Clock& clock, const std::shared_ptr<gui::Repaint>& repaint) {
    // A folder not drawn this frame leaves shown_ and is not read again until it is drawn.
    shown_ = std::move(shown_now_);
    shown_now_.clear();
    step(clock, repaint);
}

// Each shown folder is due at the next step; one still being read is skipped as usual.
void FolderWatch::read_again() { asked_.clear(); }

bool FolderWatch::reading() const {
    std::lock_guard lock(shared_->mutex);
    return !shared_->pending.empty();
}

void FolderWatch::step(const app::Clock& clock, const std::shared_ptr<gui::Repaint>& repaint) {
    take_arrived();
    const app::Instant now = clock.now();
    // Each folder with what the tree shows of it: a read that finds the same asks for no frame.
    std::vector<std::pair<std::string, std::optional<std::vector<Entry>>>> batch;
    {
        std::lock_guard lock(shared_->mutex);
        for (const std::string& folder : shown_) {
            auto asked = asked_.find(folder);
            // Example: last asked at 10.0 s, now 12.5 s gives 2.5 s, under 3 s, so it is skipped.
            if (asked != asked_.end() && now - asked->second < kEvery) continue;
            // Stamped before the pending check, so a folder still being read waits another full
            // kEvery before the next try.
            asked_[folder] = now;
            // A folder that takes its time to read (a network share) is not read twice at once.
            if (!shared_->pending.insert(folder).second) continue;
            auto listed = listed_.find(folder);
            // The current listing goes with the folder so the thread can compare; nullopt never
            // equals a vector, so a first read always arrives.
            batch.emplace_back(folder, listed == listed_.end() ? std::nullopt : std::optional(listed->second));
        }
    }
    if (!batch.empty()) {
        reads_ += batch.size();
        // The thread shares what it writes to and holds no part of the panel.
        auto read = [shared = shared_, wake = std::weak_ptr<gui::Repaint>(repaint), batch]() mutable {
            bool changed = false;
            for (auto& [folder, before] : batch) {
                std::vector<Entry> entries = read_folder(folder);
                std::lock_guard lock(shared->mutex);
                shared->pending.erase(folder);
                if (before == entries) continue;
                shared->arrived[folder] = std::move(entries);
                changed = true;
            }
            // At most one frame request per batch, and none when every listing came back the same.
            if (auto r = wake.lock(); r && changed) r->request();
        };
        try {
            std::thread(std::move(read)).detach();
        } catch (const std::system_error&) {
            // No thread now: the next step tries again.
            std::lock_guard lock(shared_->mutex);
            // Releasing `pending` lets a later step read these folders; asked_ is already stamped,
            // so that happens once they are due again.
            for (const auto& item : batch) shared_->pending.erase(item.first);
        }
    }
    if (!repaint || shown_.empty()) return;
    app::Instant next = app::Instant::max();
    // The earliest time any shown folder is due; e.g. last reads at 10 s and 11 s make the
    // deadline 13 s.
    for (const std::string& folder : shown_) {
        auto asked = asked_.find(folder);
        next = std::min(next, asked == asked_.end() ? now : asked->second + kEvery);
    }
    // Rounded up to whole milliseconds so the wake never comes before a folder is due; a deadline
    // already past becomes zero.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(next - now, app::Instant::duration::zero()));
    repaint->run_after(std::uint64_t(ms.count()),
                       [self = weak_from_this(), clock = &clock, wake = std::weak_ptr<gui::Repaint>(repaint)] {
                           auto watch = self.lock();
                           auto r = wake.lock();
                           if (watch && r) watch->step(*clock, r);
                       });
}

}  // namespace explorer
