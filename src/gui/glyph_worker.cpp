/*
 * Runs glyph jobs on one background thread, which takes them from a queue guarded by mutex_.
 * Rasterising happens under raster_mutex_, so install and run on the UI thread never touch the
 * FreeType state at the same time as the thread. Finished results are kept only if their
 * generation still matches the font set installed last. Call install before posting jobs, and
 * start once.
 */
#include "gui/glyph_worker.h"

namespace gui {

namespace {

constexpr std::size_t kBatch = 32;  // glyphs per lock, so an install waits at most one batch

}  // namespace

GlyphWorker::GlyphWorker() = default;

// stop_ is set under the lock so the wait in loop sees it; the thread returns at its next wake
// even if jobs remain, after any batch it holds.
GlyphWorker::~GlyphWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void GlyphWorker::install(const FontSet& set, unsigned generation) {
    {
        std::lock_guard lock(mutex_);
        generation_ = generation;
        jobs_.clear();
    }
    // The raster is swapped only after mutex_ is released, so the thread can keep taking jobs
    // until it needs the raster.
    std::lock_guard raster(raster_mutex_);
    raster_.install(set);
}

void GlyphWorker::start(std::function<void()> done) {
    // A second call is ignored and keeps the first callback.
    if (thread_.joinable()) return;
    done_ = std::move(done);
    thread_ = std::thread([this] { loop(); });
}

void GlyphWorker::post(std::vector<GlyphJob> jobs) {
    if (jobs.empty()) return;
    {
        std::lock_guard lock(mutex_);
        for (GlyphJob& j : jobs) jobs_.push_back(j);
    }
    wake_.notify_one();
}

std::vector<GlyphResult> GlyphWorker::take_results() {
    std::lock_guard lock(mutex_);
    return std::move(results_);
}

bool GlyphWorker::idle() const {
    std::lock_guard lock(mutex_);
    return jobs_.empty() && busy_ == 0;
}

void GlyphWorker::wait_idle() {
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) return;
    // Without a thread nothing would ever settle, so this returns at once.
    settled_.wait(lock, [&] { return jobs_.empty() && busy_ == 0; });
}

GlyphResult GlyphWorker::run(const GlyphJob& job) {
    std::lock_guard raster(raster_mutex_);
    GlyphResult r{job, raster_.metrics(job.family, job.size), raster_.render(job.family, job.size, job.c, job.cells)};
    return r;
}

void GlyphWorker::loop() {
    while (true) {
        std::vector<GlyphJob> batch;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
            while (!jobs_.empty() && batch.size() < kBatch) {
                batch.push_back(jobs_.front());
                jobs_.pop_front();
            }
            // busy_ is set in the same lock as the pop, so idle never sees an empty queue while a
            // batch is still being drawn.
            busy_ = int(batch.size());
        }
        std::vector<GlyphResult> made;
        made.reserve(batch.size());
        for (const GlyphJob& job : batch) made.push_back(run(job));
        {
            std::lock_guard lock(mutex_);
            // Glyphs drawn for a font set replaced while the batch ran are dropped here.
            for (GlyphResult& r : made)
                if (r.job.generation == generation_) results_.push_back(std::move(r));
        }
        // The repaint is asked for before anyone waiting for the thread is let go.
        if (done_) done_();
        {
            std::lock_guard lock(mutex_);
            // busy_ is cleared only after done_ returns, so wait_idle lets its caller go after the
            // repaint has been asked for.
            busy_ = 0;
        }
        settled_.notify_all();
    }
}

}  // namespace gui
