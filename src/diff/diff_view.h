#pragma once
// The changes window: a project's git changes in a modal, loaded on loader threads, reloaded
// every few seconds and replaced only when the changes really differ, so opened gaps survive.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diff/loader.h"
#include "diff/palette.h"
#include "diff/rows.h"
#include "diff/view_layout.h"
#include "gui/layout.h"
#include "links/links.h"

namespace gui {
class Repaint;
}

namespace diff {

using Instant = std::chrono::steady_clock::time_point;

inline constexpr std::chrono::seconds kReloadEvery{4};

// What the window is given each frame by its host.
struct Frame {
    std::shared_ptr<gui::Repaint> repaint;
    Instant now;
    gui::Rect content;           // the application's content area
    std::string_view open_with;  // the editor setting
};

class DiffView {
public:
    std::string dir;
    std::string name;
    std::string filter;
    std::optional<Loaded> loaded;
    std::optional<std::string> selected;
    std::optional<Instant> last_load;
    std::shared_ptr<ResultSlot> slot = std::make_shared<ResultSlot>();
    bool open = false;
    bool loading = false;
    bool scroll_reset = false;
    Mode mode = Mode::Uncommitted;
    std::uint8_t palette = 0;

    // Starts a load on a thread of its own; tests put their own here.
    std::function<void(std::string folder, Mode, std::shared_ptr<ResultSlot>, std::function<void()> wake)> starter;
    // Opens files in the editor; the window puts its own, which tells a failure, and tests a
    // recorder.
    std::function<void(const links::Link&, std::string_view open_with)> opener;

    DiffView();

    // Opens the window on a project; another folder than the one shown starts afresh.
    void show_project(const std::shared_ptr<gui::Repaint>& repaint, Instant now, const std::string& project_name,
                      const std::string& folder);
    // Starts a loader thread unless one is already running.
    void load(const std::shared_ptr<gui::Repaint>& repaint, Instant now);
    // Draws the window while it is open, with its load cycle.
    void show(const Frame& frame);

    // Frame steps, apart for the tests: takes a waiting result, starts a due reload.
    void take_result();
    void reload_if_due(const std::shared_ptr<gui::Repaint>& repaint, Instant now);
    void switch_mode(Mode to, const std::shared_ptr<gui::Repaint>& repaint, Instant now);

    // The branch mode's label: "Branch vs main" until a result names the main branch.
    std::string branch_label() const;

    // Draws the content at the layout's rectangles; returns true when the user asked to close.
    bool body(const Frame& frame, const ChangesLayout& layout, const Palette& p);
    // Draws the given entries of the file list; returns the path clicked this frame.
    std::optional<std::string> file_list(const ChangesLayout& l, const Palette& p,
                                         const std::vector<const FileDiff*>& files);

private:
    void settle_selection();
    void file_pane(const Frame& frame, const ChangesLayout& l, const Palette& p);
    void rows_view(const Frame& frame, const ChangesLayout& l, const Palette& p, FileDiff& file,
                   const std::filesystem::path& on_disk);

    // The longest line of the file drawn last, kept until its rows change.
    struct Longest {
        std::uint64_t signature = 0;
        std::string path;
        std::uint64_t generation = 0;
        std::size_t chars = 0;
    };
    std::optional<Longest> longest_;
    std::uint64_t generation_ = 0;  // raised whenever a gap opens
};

// The files whose path, lower-cased, holds the lower-cased filter, in the result's order.
std::vector<const FileDiff*> filtered_files(const Loaded& loaded, std::string_view filter);

}  // namespace diff
