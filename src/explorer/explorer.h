#pragma once
// The file panel's state as the main struct holds it: the folder listing with its short cache,
// the whole-project file index a background thread keeps fresh, and the finder's query.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "clock/clock.h"
#include "explorer/entry.h"
#include "explorer/folder_watch.h"
#include "gui/color.h"
#include "gui/layout.h"

struct ImDrawList;
struct ImVec2;

namespace gui {
class Repaint;
class FrameInput;
}  // namespace gui

namespace theme {
struct Theme;
}

namespace explorer {

// One project's files, relative to `root`, "/" between components.
struct FileIndex {
    std::string root;
    std::vector<std::string> files;  // for display and matching: valid UTF-8
    app::Instant built{};
    std::uint64_t serial = 0;  // different for every index made

    // Builds the index from exact relative paths (any bytes), keeping their order.
    static FileIndex make(std::string root, std::vector<std::string> paths, app::Instant built);
    // The exact relative path of file `i`, which differs from files[i] only for names that are
    // not UTF-8: opening the display form would miss the file.
    const std::string& exact(std::size_t i) const;
    // files[i] lower-cased, made once off the UI thread; none past the end.
    std::optional<std::string_view> lower(std::size_t i) const;
    // byte_set() of lower(i).
    std::uint64_t byte_set_of(std::size_t i) const { return i < byte_sets_.size() ? byte_sets_[i] : 0; }
    // Where file i's name starts in lower(i) (after its last "/").
    std::size_t name_start(std::size_t i) const { return i < name_starts_.size() ? name_starts_[i] : 0; }
    // Offsets into lower(i), made offsets into files[i].
    void to_path_offsets(std::size_t i, std::vector<std::uint32_t>& offsets) const;

private:
    std::unordered_map<std::size_t, std::string> exact_;
    // For the few paths where a letter's lower case has another length: where each byte of the
    // lower case came from in the path. The others line up byte for byte.
    std::unordered_map<std::size_t, std::vector<std::uint32_t>> shifted_;
    // All lower-cased paths in one buffer, so that ranking reads memory in order.
    std::string lower_;
    std::vector<std::size_t> lower_end_;
    std::vector<std::uint64_t> byte_sets_;
    std::vector<std::uint32_t> name_starts_;
};

// A path lower-cased for matching, and where each of its bytes came from in the path when a
// letter's lower case has another length (empty when they line up byte for byte).
struct LowerPath {
    std::string text;
    std::vector<std::uint32_t> from;
};
LowerPath lower_path(std::string_view path);
// Offsets into a lower-cased path made offsets into the path, through its `from`.
void to_path_offsets(const std::vector<std::uint32_t>& from, std::vector<std::uint32_t>& offsets);

// The bytes a text holds as a set of 63 bits: one for each ASCII letter and digit, the other
// bytes share the rest. A path whose set lacks a bit of a word's set cannot hold the word.
std::uint64_t byte_set(std::string_view text);

template <class T>
struct Locked {
    std::mutex mutex;
    T value{};
};

struct Search;
struct FinderCache;

// What the panel asks of the window in one frame. `path` is exact bytes (empty for Hide);
// `at` is where a dragged row was released, in window coordinates.
struct ExplorerAction {
    // Missing: a file chosen to open is no longer on disk (deleted since it was listed).
    enum class Kind { Open, Reveal, CopyPath, InsertPath, DropPath, Hide, Missing };
    Kind kind = Kind::Open;
    std::string path;
    std::pair<float, float> at{};
    bool operator==(const ExplorerAction&) const = default;
};

// The project the panel shows.
struct ShownProject {
    std::string name;
    std::string folder;
};

// One line of the folder tree; depth 0 for the entries of the project folder itself.
struct Row {
    Entry entry;
    int depth = 0;
};

struct Explorer {
    std::string query;          // the finder's text
    std::size_t selected = 0;   // the highlighted finder result
    bool focus_search = false;  // give the finder the keyboard on the next frame

    std::optional<std::string> current;                          // the tree row clicked last
    std::optional<std::string> drag;                             // full path of a row being dragged
    std::optional<std::pair<std::string, app::Instant>> notice;  // shown for 1.8 s
    std::set<std::string> open;                                  // folders open in the tree

    // The folders' entries, read on a thread while the tree shows them.
    std::shared_ptr<FolderWatch> folders = std::make_shared<FolderWatch>();
    std::shared_ptr<Locked<std::optional<FileIndex>>> index = std::make_shared<Locked<std::optional<FileIndex>>>();
    std::shared_ptr<Locked<bool>> indexing = std::make_shared<Locked<bool>>();

    const app::Clock* clock = &app::system_clock();

    // Starts a build of the file index on a thread when none runs and the index is missing,
    // for another folder or older than 20 s. Never waits.
    void ensure_index(const std::string& root, std::shared_ptr<gui::Repaint> repaint);
    // The reload button: folders are read again now, the index at its next use.
    void read_again();
    // The finder's results for the current query over the index of `root`; ranked again only
    // when the query or the index changed since the last call.
    const Search& search(const std::string& root);

    // Draws the panel's content into the panel `area` (the window's coordinates); at most one
    // action per frame, the last one chosen.
    std::optional<ExplorerAction> show(gui::FrameInput& input, const gui::Rect& area,
                                       const std::optional<ShownProject>& project, const theme::Theme& theme,
                                       const std::shared_ptr<gui::Repaint>& repaint);
    // Appends the rows of a folder and of its open sub-folders, depth first, down to depth 24,
    // as far as they were read.
    void collect(const std::string& folder, int depth, std::vector<Row>& rows);

    // ---- kept between frames by the drawing only ----
    bool search_active = false;  // the search field held the keyboard at the end of the last frame
    bool scroll_to_selected = false;
    gui::Rect list_area;  // where the tree's or the results' rows were drawn in the last frame
    struct MenuTarget {
        std::string path;
        bool is_dir = false;
    };
    std::optional<MenuTarget> menu;  // the row whose context menu is open

private:
    std::shared_ptr<FinderCache> finder_;
    // Takes out of the results the files among rows [from, to) that are no longer on disk,
    // looking once at each row of a ranking; the rows below move up into the range.
    void drop_missing(std::size_t from, std::size_t to);
    // The result that opens `path` leaves the results.
    void forget(const std::string& path);
    void tree(const ShownProject& project, const theme::Theme& t, std::optional<ExplorerAction>& action);
    void results(const ShownProject& project, int move, bool enter, const theme::Theme& t,
                 std::optional<ExplorerAction>& action);
    // The context menu and dragging of the row just drawn (an invisible button that reported
    // `released`); true on a primary click that ended no drag and, on a file, began no
    // double-click's second click.
    bool row_input(bool released, const std::string& path, bool is_dir);
    // Escape closes it, as it does every other menu.
    void row_menu(gui::FrameInput& input, const theme::Theme& t, std::optional<ExplorerAction>& action);
    // The menu, the end of a drag and the drag tag, after the rows.
    void finish(gui::FrameInput& input, const gui::Rect& area, const theme::Theme& t,
                std::optional<ExplorerAction>& action);
};

// Folders first, then by lower-cased name byte by byte; equal names keep their order.
void sort_entries(std::vector<Entry>& entries);

// One folder's entries in display order, without ".git" and ".DS_Store"; none when it cannot be
// read. Blocking: the tree reads folders on a thread.
std::vector<Entry> read_folder(const std::string& folder);

// The same folder, written with other separators or "." components.
bool same_folder(const std::string& a, const std::string& b);

// The notice after the collapse button closed n folders.
std::string closed_notice(std::size_t n);
// The notice's strength at this age in seconds: 1 for 1.2 s, then fading to 0 at 1.8 s.
float notice_strength(double age_s);
// Faint in the tree: hidden names and the usual build and tool folders.
bool faint_name(std::string_view name, bool is_dir);

// A small file symbol centred on `centre`: "{ }" for data files, else a page outline.
void file_icon(ImDrawList* dl, std::string_view name, ImVec2 centre, gui::Color color, gui::Color gold);

}  // namespace explorer
