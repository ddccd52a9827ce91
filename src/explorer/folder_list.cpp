// One folder's entries for the tree, in the order it shows them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <numeric>

#include "explorer/explorer.h"
#include "utf8_text/utf8_text.h"

namespace explorer {

namespace {

// Entries come in directory order; a folder that cannot be opened gives an empty list rather than
// an error.
std::vector<Entry> unsorted_entries(const std::string& folder) {
    std::vector<Entry> entries;
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return entries;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return entries;
    }
    // Exactly one slash between folder and name: "/a/" and "/a" both give "/a/x" for "x".
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    while (const dirent* d = ::readdir(dir)) {
        std::string_view name = d->d_name;
        if (name == "." || name == ".." || name == ".DS_Store" || name == ".git") continue;
        bool is_dir = d->d_type == DT_DIR;
        // DT_UNKNOWN comes from file systems that leave d_type unset; fstatat with flags 0 follows
        // links, relative to the open folder.
        if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
            // A link counts as what it points to; a broken one as a file.
            struct stat st;
            is_dir = ::fstatat(::dirfd(dir), d->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        // The display name is made valid UTF-8 while the path keeps the raw bytes.
        entries.push_back(Entry{utf8_text::to_valid(name), prefix + std::string(name), is_dir});
    }
    ::closedir(dir);
    return entries;
}

}  // namespace

// Indices are sorted so that each name is lowered once. Folders come before files, then lowered
// names in order; stable_sort keeps directory order for names that lower alike, such as "Readme"
// and "README".
void sort_entries(std::vector<Entry>& entries) {
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (const Entry& e : entries) keys.push_back(utf8_text::to_lower(e.name));
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // When the kinds differ, `a` comes first exactly when it is the folder.
        if (entries[a].is_dir != entries[b].is_dir) return entries[a].is_dir;
        return keys[a] < keys[b];
    });
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (std::size_t i : order) sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

std::vector<Entry> read_folder(const std::string& folder) {
    std::vector<Entry> entries = unsorted_entries(folder);
    sort_entries(entries);
    return entries;
}

}  // namespace explorer
