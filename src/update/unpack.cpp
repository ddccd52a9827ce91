/*
 * Unpacks a release zip with libarchive into a folder and refuses the whole archive at the first
 * entry that could place a file outside it. Each entry's name and link target are checked as they
 * are read. They are then rewritten to an absolute path under the folder's canonical form before
 * libarchive writes them. After the last entry, link_leaving walks the finished tree to catch link
 * chains that the checks on single entries cannot see.
 */
#include "update/unpack.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

namespace update {

namespace fs = std::filesystem;

namespace {

struct ReadFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteFree {
    void operator()(archive* a) const { archive_write_free(a); }
};

// A relative path that stays inside the folder it is read from.
bool stays_inside(const fs::path& relative) {
    // Normalising only cancels ".." against earlier parts: "a/b/../c" becomes "a/c" and is kept,
    // while "a/../../x" becomes "../x" and is refused. An absolute name is refused before that.
    if (relative.empty() || relative.is_absolute()) return false;
    fs::path normal = relative.lexically_normal();
    return normal.empty() || *normal.begin() != "..";
}

// Stricter than stays_inside: any ".." part counts, even one that cancels out, so "a/../b" is
// refused.
bool has_dot_dot(const fs::path& p) {
    for (const auto& part : p)
        if (part == "..") return true;
    return false;
}

bool is_within(const fs::path& p, const fs::path& root) {
    // Compares whole path parts, not characters, so "/x/ab" is not inside "/x/a". The path is
    // inside only when every part of root matches the start of it.
    auto [r, _] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
    return r == root.end();
}

// Links are checked one by one as they come, but a chain of them can still lead out (a link to
// ".." inside a folder, followed by another link through it): the unpacked tree is walked once
// more with every link resolved.
std::optional<std::string> link_leaving(const fs::path& root) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_symlink(ec)) continue;
        // weakly_canonical follows every link on the way, so a chain through another link ends at
        // its real place. The root is canonical too, so the two paths compare part by part.
        fs::path resolved = fs::weakly_canonical(it->path(), ec);
        if (ec || !is_within(resolved, root)) return "link out of the folder: " + it->path().string();
    }
    if (ec) return ec.message();
    return std::nullopt;
}

std::string why(archive* a, const char* fallback) {
    const char* text = archive_error_string(a);
    return text ? text : fallback;
}

}  // namespace

std::optional<std::string> unpack_zip(const fs::path& zip, const fs::path& into) {
    std::error_code ec;
    fs::create_directories(into, ec);
    // libarchive refuses to write through a link anywhere on the path, the folder's own included.
    fs::path root = fs::canonical(into, ec);
    if (ec) return ec.message();

    std::unique_ptr<archive, ReadFree> in(archive_read_new());
    std::unique_ptr<archive, WriteFree> out(archive_write_disk_new());
    if (!in || !out) return std::string("out of memory");
    archive_read_support_format_zip(in.get());
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                  ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    if (archive_read_open_filename(in.get(), zip.c_str(), 64 * 1024) != ARCHIVE_OK)
        return why(in.get(), "cannot open the archive");

    archive_entry* entry = nullptr;
    while (true) {
        int r = archive_read_next_header(in.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK) return why(in.get(), "damaged archive");
        const char* name = archive_entry_pathname(entry);
        if (!name) return std::string("an entry without a name");
        fs::path relative(name);
        if (!stays_inside(relative) || has_dot_dot(relative)) return "unsafe path: " + std::string(name);

        switch (archive_entry_filetype(entry)) {
            case AE_IFREG:
            case AE_IFDIR:
                break;
            case AE_IFLNK: {
                const char* target = archive_entry_symlink(entry);
                // The target is read from the link's own folder: "dir/link" pointing to "../x"
                // gives "dir/../x", which stays inside. An absolute target replaces the whole path
                // and is refused.
                if (!target || !stays_inside(relative.parent_path() / target))
                    return "link out of the folder: " + std::string(name);
                break;
            }
            default:
                return "unsupported entry: " + std::string(name);
        }
        if (const char* link = archive_entry_hardlink(entry)) {
            fs::path target(link);
            if (!stays_inside(target) || has_dot_dot(target)) return "link out of the folder: " + std::string(name);
            // A hard link names another entry by its archive path, so that path is moved under the
            // root in the same way as the entry's own name.
            archive_entry_copy_hardlink(entry, (root / target).c_str());
        }
        archive_entry_copy_pathname(entry, (root / relative).c_str());
        if (archive_write_header(out.get(), entry) != ARCHIVE_OK) return why(out.get(), "cannot write");
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        // Data is copied block by block until the reader stops. Any result other than the end of
        // the entry, a warning included, refuses the archive.
        while ((r = archive_read_data_block(in.get(), &block, &size, &offset)) == ARCHIVE_OK)
            if (archive_write_data_block(out.get(), block, size, offset) != ARCHIVE_OK)
                return why(out.get(), "cannot write");
        if (r != ARCHIVE_EOF) return why(in.get(), "damaged archive");
        if (archive_write_finish_entry(out.get()) != ARCHIVE_OK) return why(out.get(), "cannot write");
    }
    if (archive_write_close(out.get()) != ARCHIVE_OK) return why(out.get(), "cannot write");
    return link_leaving(root);
}

}  // namespace update
