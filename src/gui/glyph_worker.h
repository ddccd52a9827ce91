#pragma once
// Rasterises glyphs on a thread of its own, so a page of new characters never holds up a frame.
// Results wait in a list until the UI thread takes them between frames.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "gui/glyph_raster.h"

namespace gui {

struct GlyphJob {
    unsigned generation = 0;  // of the font set it was asked under
    int face = 0;             // the asker's index of the (family, size) it belongs to
    Family family = Family::Proportional;
    float size = 0;
    char32_t c = 0;
    int cells = 0;  // terminal cells the glyph is drawn in (0: text, its own width)
};

struct GlyphResult {
    GlyphJob job;
    LineMetrics metrics;
    GlyphBitmap bitmap;
};

class GlyphWorker {
public:
    GlyphWorker();
    ~GlyphWorker();

    // Replaces the font set; queued jobs of older sets are dropped.
    void install(const FontSet& set, unsigned generation);
    // Background: `done` is called from the thread whenever results are ready.
    void start(std::function<void()> done);
    bool running() const { return thread_.joinable(); }

    void post(std::vector<GlyphJob> jobs);
    std::vector<GlyphResult> take_results();
    // Nothing queued or being rasterised (results may still wait to be taken).
    bool idle() const;
    // Blocks until idle (tests, benchmarks and screenshots, never the window's frames).
    void wait_idle();
    // Rasterises on the calling thread, when no thread was started.
    GlyphResult run(const GlyphJob& job);

private:
    void loop();

    mutable std::mutex mutex_;
    std::condition_variable wake_, settled_;
    std::deque<GlyphJob> jobs_;
    std::vector<GlyphResult> results_;
    int busy_ = 0;
    bool stop_ = false;
    unsigned generation_ = 0;
    std::function<void()> done_;
    std::mutex raster_mutex_;  // the FreeType state belongs to one thread at a time
    GlyphRaster raster_;
    std::thread thread_;
};

}  // namespace gui
