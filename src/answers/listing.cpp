/*
 * Keeps a map from file name to the stat of each regular "*.jsonl" file in one folder, and reports
 * which names changed. list_all reads the whole folder and passes each name through take, then
 * drops every entry that listing did not stamp and reports it as changed. look stats only the
 * names it is given. take treats a new device or inode as another file, and a new nanosecond time
 * or size as a write; a write clears meta_tried, so meta reads a Codex first line again.
 */
#include "answers/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "safe_file/safe_file.h"

namespace answers {

namespace {

bool conversation_name(std::string_view name) { return name.size() > 6 && name.ends_with(".jsonl"); }

// The entry at `name` in the folder open as `dir_fd`, when it is a regular file itself.
std::optional<Listing::Entry> regular(int dir_fd, const char* name) {
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW stats a link itself, so S_ISREG rejects it without following it to its
    // target.
    if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    Listing::Entry entry;
    entry.mtime_ms = safe_file::mtime_ms(st);
    entry.mtime_ns = std::uint64_t(st.st_mtim.tv_sec) * 1'000'000'000u + std::uint64_t(st.st_mtim.tv_nsec);
    entry.size = std::uint64_t(st.st_size);
    entry.dev = st.st_dev;
    entry.inode = st.st_ino;
    return entry;
}

struct Dir {
    DIR* dir;
    explicit Dir(const std::filesystem::path& path) : dir(::opendir(path.c_str())) {}
    ~Dir() {
        if (dir) ::closedir(dir);
    }
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;
};

}  // namespace

bool Listing::take(std::string_view name, const std::optional<Entry>& now) {
    auto it = entries_.find(name);
    // With nothing at the name now, an unknown name is no change, while a known one is erased and
    // reported.
    if (!now) {
        if (it == entries_.end()) return false;
        entries_.erase(it);
        return true;
    }
    if (it == entries_.end()) {
        entries_.emplace(std::string(name), *now).first->second.listed = listings_;
        return true;
    }
    Entry& entry = it->second;
    entry.listed = listings_;
    // A different device or inode under the same name is another file, so the whole entry is
    // replaced, meta and meta_tried included.
    if (entry.dev != now->dev || entry.inode != now->inode) {
        entry = *now;
        entry.listed = listings_;
        return true;
    }
    if (entry.mtime_ns == now->mtime_ns && entry.size == now->size) return false;
    entry.mtime_ms = now->mtime_ms;
    entry.mtime_ns = now->mtime_ns;
    entry.size = now->size;
    // A first line not written whole before may be now.
    entry.meta_tried = false;
    return true;
}

std::set<std::string> Listing::list_all(const std::atomic<bool>* stop) {
    std::set<std::string> changed;
    // Each whole listing gets a new stamp; the sweep below erases entries that this stamp did not
    // reach.
    const std::uint64_t listing = ++listings_;
    Dir dir(folder_);
    if (dir.dir) {
        const int fd = ::dirfd(dir.dir);
        while (const dirent* item = ::readdir(dir.dir)) {
            // Returning on stop skips the sweep, so entries not reached yet are kept rather than
            // reported gone.
            if (stop && stop->load(std::memory_order_relaxed)) return changed;
            const std::string_view name = item->d_name;
            // The kind the folder tells spares a look at what cannot be a conversation.
            if (!conversation_name(name) || (item->d_type != DT_REG && item->d_type != DT_UNKNOWN)) continue;
            const std::optional<Entry> now = regular(fd, item->d_name);
            if (now && take(name, now)) changed.emplace(name);
        }
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.listed == listing) {
            ++it;
            continue;
        }
        changed.insert(it->first);
        it = entries_.erase(it);
    }
    return changed;
}

std::set<std::string> Listing::look(const std::set<std::string>& names) {
    std::set<std::string> changed;
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& name : names) {
        std::optional<Entry> now;
        // A name with a '/', a name that is not a conversation's, or a folder that would not open
        // counts as absent, so take erases a known entry.
        if (fd >= 0 && conversation_name(name) && name.find('/') == std::string::npos) now = regular(fd, name.c_str());
        if (take(name, now)) changed.insert(name);
    }
    if (fd >= 0) ::close(fd);
    return changed;
}

const Listing::Entry* Listing::find(const std::string& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

const codex::SessionMeta* Listing::meta(const std::string& name) {
    auto it = entries_.find(name);
    if (it == entries_.end()) return nullptr;
    Entry& entry = it->second;
    // The first line is read at most once per change of the file. After a failed read, meta_tried
    // stays true until take sees the file written again.
    if (!entry.meta && !entry.meta_tried) {
        entry.meta = codex::session_meta(folder_ / name);
        entry.meta_tried = true;
    }
    return entry.meta ? &*entry.meta : nullptr;
}

}  // namespace answers
