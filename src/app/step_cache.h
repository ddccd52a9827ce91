#pragma once
// Parsed transcript steps per file, kept for the whole run and read again on a thread of its own
// when the file changes. The UI thread only looks up and copies; it never reads a transcript.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "clock/clock.h"
#include "subagents/step.h"

namespace gui {
class Repaint;
}

namespace app {

namespace board {

// One transcript in the step cache.
struct StepEntry {
    std::vector<subagents::Step> steps;  // as last parsed; empty before the first parse
    std::optional<Instant> last_look;    // when the file's time was last looked at
    std::uint64_t mtime_ms = 0;          // the file's time when `steps` were parsed
    bool busy = false;                   // a parse of this file runs
};

}  // namespace board

struct StepCache {
    std::mutex mutex;
    std::map<std::filesystem::path, board::StepEntry> entries;
};

// Runs the job on a thread of its own; false when no thread could be started.
using StartThread = std::function<bool(std::function<void()> job)>;
bool detached_thread(std::function<void()> job);

// The cached steps of a transcript and the file's time when they were parsed (0 before the first
// parse or for a file that cannot be read).
struct CachedTranscript {
    std::vector<subagents::Step> steps;
    std::uint64_t mtime_ms = 0;
};

// Looks at the file's modification time when more than `look_every` passed since the last look;
// when it changed and no parse of the file runs, starts one, which stores its steps and asks for
// a repaint. Returns what is cached now (possibly stale).
CachedTranscript cached_transcript(const std::shared_ptr<StepCache>& cache,
                                   const std::shared_ptr<gui::Repaint>& repaint,
                                   const std::filesystem::path& transcript, const Clock& clock,
                                   std::chrono::milliseconds look_every, const StartThread& start = detached_thread);

// The cached steps of the transcript, its time looked at at most every 2 s.
std::vector<subagents::Step> cached_steps(const std::shared_ptr<StepCache>& cache,
                                          const std::shared_ptr<gui::Repaint>& repaint,
                                          const std::filesystem::path& transcript, const Clock& clock,
                                          const StartThread& start = detached_thread);

}  // namespace app
