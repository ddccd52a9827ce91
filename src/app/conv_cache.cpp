// The conversation scan run off the UI thread, one per project at a time.
#include "app/conv_cache.h"

#include <chrono>

#include "gui/repaint.h"

namespace app {

namespace {
constexpr auto kFreshFor = std::chrono::milliseconds(10'000);
}  // namespace

board::ConvEntry cached_convs(const std::shared_ptr<ConvCache>& cache, const std::shared_ptr<gui::Repaint>& repaint,
                              const std::string& project_folder, const std::vector<std::string>& open_ids,
                              const Clock& clock, const StartThread& start) {
    std::lock_guard lock(cache->mutex);
    board::ConvEntry& entry = cache->entries[project_folder];
    const Instant now = clock.now();
    bool stale = !entry.loaded || now - *entry.loaded > kFreshFor;
    if (stale && !entry.busy) {
        entry.busy = true;
        // The thread holds no clock (it may outlive the one it was given): the time the scan took
        // is added to this frame's instant.
        std::uint64_t now_ms = clock.now_ms();
        bool started = start([cache, repaint, project_folder, open_ids, previous = entry.convs, now_ms, now] {
            auto began = std::chrono::steady_clock::now();
            auto convs = conversations::scan(project_folder, open_ids, previous, now_ms);
            Instant loaded = now + (std::chrono::steady_clock::now() - began);
            {
                std::lock_guard lock(cache->mutex);
                cache->entries[project_folder] = {std::move(convs), loaded, false};
            }
            if (repaint) repaint->request();
        });
        // Without a thread the next frame tries again.
        if (!started) entry.busy = false;
    }
    return entry;
}

}  // namespace app
