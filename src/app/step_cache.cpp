// Transcript steps for the chat view, parsed off the UI thread.
#include "app/step_cache.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "app/quillmesh.h"
#include "gui/repaint.h"
#include "subagents/subagent.h"

namespace app {

namespace {
// How long a transcript's last look is trusted: within it a call returns the cached steps without
// reading the file's time.
constexpr auto kLookEvery = std::chrono::milliseconds(2000);
}  // namespace

// False when the system cannot create a thread, so the caller can undo what it set up for the job.
bool detached_thread(std::function<void()> job) {
    try {
        std::thread(std::move(job)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

CachedTranscript cached_transcript(const std::shared_ptr<StepCache>& cache,
                                   const std::shared_ptr<gui::Repaint>& repaint,
                                   const std::filesystem::path& transcript, const Clock& clock,
                                   std::chrono::milliseconds look_every, const StartThread& start) {
    std::lock_guard lock(cache->mutex);
    board::StepEntry& entry = cache->entries[transcript];
    auto cached = [&] { return CachedTranscript{entry.steps, entry.mtime_ms}; };
    const Instant now = clock.now();
    // Three checks in turn return the cached steps: looked too recently, a parse already running,
    // or an unchanged time. last_look is set before the time is read, so a file that has not
    // changed also waits a full interval.
    if (entry.last_look && now - *entry.last_look <= look_every) return cached();
    if (entry.busy) return cached();
    entry.last_look = now;
    // A missing file reads as 0, the time of no parse: it is never parsed.
    const std::uint64_t m = subagents::mtime_ms(transcript);
    if (m == entry.mtime_ms) return cached();
    entry.busy = true;
    // The parse runs without the lock, which is taken only to store the result. The entry is
    // looked up again rather than kept, and nothing is stored if it has gone.
    bool started = start([cache, repaint, transcript, m] {
        auto steps = subagents::steps(transcript);
        {
            std::lock_guard lock(cache->mutex);
            auto it = cache->entries.find(transcript);
            if (it != cache->entries.end()) {
                it->second.steps = std::move(steps);
                it->second.mtime_ms = m;
                it->second.busy = false;
            }
        }
        if (repaint) repaint->request();
    });
    // Without a thread the file is looked at again after the next interval.
    if (!started) entry.busy = false;
    // The old steps return at once. The new ones show in the frame the worker's repaint request
    // asks for.
    return cached();
}

std::vector<subagents::Step> cached_steps(const std::shared_ptr<StepCache>& cache,
                                          const std::shared_ptr<gui::Repaint>& repaint,
                                          const std::filesystem::path& transcript, const Clock& clock,
                                          const StartThread& start) {
    return cached_transcript(cache, repaint, transcript, clock, kLookEvery, start).steps;
}

std::vector<subagents::Step> Quillmesh::sub_steps_cached(const std::filesystem::path& transcript) {
    return cached_steps(step_cache, repaint_, transcript, *services_.clock);
}

}  // namespace app
