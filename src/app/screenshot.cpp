// Screenshot mode inside the frame: the scripted right-click, the one-time states and the capture.
#include "screenshot/screenshot.h"

#include <cstdio>
#include <cstdlib>

#include "app/quillmesh.h"
#include "gui/glyph_cache.h"

namespace app {

void Quillmesh::raw_input_hook(ImGuiContext*, gui::FrameInput& input) {
    // The scripted click takes two frames. Frame 8 presses the secondary button and frame 9
    // releases it, since frame_ == 8 is the pressed flag. Each frame first moves the pointer to
    // the same point. Outside screenshot mode, and on any other frame, nothing is injected.
    if (!screenshot_mode() || (frame_ != 8 && frame_ != 9)) return;
    auto at = parse_right_click(std::getenv("QUILLMESH_RIGHTCLICK"));
    // With the variable unset, or with text parse_right_click rejects, no click is made.
    if (!at) return;
    auto [x, y] = *at;
    input.push(gui::Event::pointer_moved(x, y));
    input.push(gui::Event::pointer_button(gui::PointerButton::Secondary, frame_ == 8, x, y));
}

void Quillmesh::one_time_state() {
    // Needs at least two tabs in the first project, since the note is built from the second one.
    if (std::getenv("QUILLMESH_DOORS_ASK") && !projects.empty() && projects[0].tabs.size() >= 2) {
        const Tab& second = projects[0].tabs[1];
        your_move_note = std::pair{"my-website · " + second.display_title(), second.id};
    }
    if (const char* query = std::getenv("QUILLMESH_CMDK")) {
        palette.open = true;
        palette.query = query;
        palette.selected = 0;
        palette.focus_search = true;
    }
    if (std::getenv("QUILLMESH_DOORS_MENU")) start_menu_open = true;
    if (const char* folder = std::getenv("QUILLMESH_CHANGES_DEMO")) {
        changes.show_project(repaint_, now(), "Quillmesh", folder);
        // A value parse_u8 rejects leaves diff_palette as it was.
        if (auto palette = parse_u8(std::getenv("QUILLMESH_CHANGES_PALETTE"))) settings.diff_palette = *palette;
        if (const char* file = std::getenv("QUILLMESH_CHANGES_FILE")) changes.selected = file;
    }
}

void Quillmesh::capture_step() {
    if (!screenshot_) return;
    // Asks for a new frame on every step, so the conditions below are checked again even when
    // nothing else changes.
    repaint_->request();
    ScreenshotJob& job = *screenshot_;
    // The changes window's picture waits for its first result (git runs on a loader thread).
    const bool changes_pending = changes.open && !changes.loaded;
    // So does the board's first list of other conversations (scanned on a thread).
    bool convs_pending = false;
    if (active < projects.size()) {
        // The cache is filled on another thread, so it is read under its mutex. A project with no
        // entry yet does not hold the picture back.
        std::lock_guard lock(conv_cache->mutex);
        auto it = conv_cache->entries.find(projects[active].path);
        convs_pending = it != conv_cache->entries.end() && !it->second.loaded;
    }
    // And the glyphs the picture shows, made on a thread.
    const bool glyphs_pending = gui::GlyphCache::of_current().pending();
    // job.requested makes the capture start only once. The callback can run after this step
    // returns, so it takes copies of the job's path and flag handles rather than a reference to
    // the job.
    if (frame_ >= shot_frames(std::getenv("QUILLMESH_SHOT_FRAMES")) && !job.requested && !changes_pending &&
        !convs_pending && !glyphs_pending) {
        job.requested = true;
        window_->screenshot(
            [path = job.path, done = job.done, failed = job.failed, repaint = repaint_](gui::WindowImage image) {
                unpremultiply(image.pixels);
                if (auto error = write_image(path, image.width, image.height, image.pixels)) {
                    std::fprintf(stderr, "screenshot failed: %s\n", error->c_str());
                    failed->store(true);
                }
                done->store(true);
                repaint->request();
            });
    }
    // Closes on the first step after the callback set done, whether or not the file was written.
    // exit_code then reports a failed write.
    if (job.done->load()) window_->close();
}

// Returns 1 only when a screenshot job exists and its write failed, otherwise 0.
int Quillmesh::exit_code() const { return screenshot_ && screenshot_->failed->load() ? 1 : 0; }

}  // namespace app
