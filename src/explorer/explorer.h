#pragma once
// The file panel's state as the main struct holds it: the folder listing with its short cache,
// the whole-project file index a background thread keeps fresh, and the finder's query.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/clock.h"

namespace gui {
class Repaint;
}

namespace explorer {

struct Entry {
    std::string name;     // for display: bytes that are not UTF-8 read as U+FFFD
    std::string path;     // the exact path, bytes as the folder gave them
    bool is_dir = false;  // following symbolic links
};

// One project's files, relative to `root`, "/" between components.
struct FileIndex {
    std::string root;
    std::vector<std::string> files;  // for display and matching: valid UTF-8
    app::Instant built{};

    // Builds the index from exact relative paths (any bytes), keeping their order.
    static FileIndex make(std::string root, std::vector<std::string> paths, app::Instant built);
    // The exact relative path of file `i`, which differs from files[i] only for names that are
    // not UTF-8: opening the display form would miss the file.
    const std::string& exact(std::size_t i) const;
    // files[i] lower-cased, made once off the UI thread; none when its length differs, since
    // matched offsets could not be mapped back.
    std::optional<std::string_view> lower(std::size_t i) const;

private:
    std::unordered_map<std::size_t, std::string> exact_;
    // All lower-cased paths in one buffer, so that ranking reads memory in order.
    std::string lower_;
    std::vector<std::size_t> lower_end_;
};

template <class T>
struct Locked {
    std::mutex mutex;
    T value{};
};

struct Search;

struct Explorer {
    std::string query;          // the finder's text
    std::size_t selected = 0;   // the highlighted finder result
    bool focus_search = false;  // give the finder the keyboard on the next frame

    // Folder → (when it was read, its entries in display order). Replaced, never evicted.
    std::map<std::string, std::pair<app::Instant, std::vector<Entry>>> dir_cache;
    std::shared_ptr<Locked<std::optional<FileIndex>>> index = std::make_shared<Locked<std::optional<FileIndex>>>();
    std::shared_ptr<Locked<bool>> indexing = std::make_shared<Locked<bool>>();

    // Must outlive every index build this starts.
    const app::Clock* clock = &app::system_clock();

    // The entries of one folder in display order; read again once the copy is 3 s old.
    std::vector<Entry> list(const std::string& folder);
    // Starts a build of the file index on a thread when none runs and the index is missing,
    // for another folder or older than 20 s. Never waits.
    void ensure_index(const std::string& root, std::shared_ptr<gui::Repaint> repaint);
    // The reload button: folders are read again now, the index at its next use.
    void read_again();
    // The finder's results for the current query over the index of `root`.
    Search search(const std::string& root) const;
};

// Folders first, then by lower-cased name byte by byte; equal names keep their order.
void sort_entries(std::vector<Entry>& entries);

// The same folder, written with other separators or "." components.
bool same_folder(const std::string& a, const std::string& b);

}  // namespace explorer
