/*
 * Writes files through a temporary name: write_durably_via opens the temporary file without
 * following links, sets its mode, writes and fsyncs it, renames it over the target, then fsyncs
 * the target's folder. On any failure the temporary file is removed and errno is restored for the
 * caller. make_dirs creates a path one component at a time.
 */
#include "safe_file/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace app {

namespace {

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

void sync_folder(const std::filesystem::path& dir) {
    // An empty parent path means the current folder. Failure here is ignored, since the rename has
    // already happened.
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool make_dirs(const std::filesystem::path& dir, mode_t mode) {
    std::filesystem::path built;
    for (const auto& part : dir) {
        built /= part;
        // EEXIST may also come from a file of that name, so the result is checked below with
        // stat().
        if (::mkdir(built.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return dir.empty() || (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

bool write_durably(const std::filesystem::path& target, std::string_view bytes, mode_t mode,
                   std::string_view tmp_suffix) {
    std::filesystem::path tmp = target;
    tmp += tmp_suffix;
    return write_durably_via(target, tmp, bytes, mode);
}

bool write_durably_via(const std::filesystem::path& target, const std::filesystem::path& tmp, std::string_view bytes,
                       mode_t mode) {
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) return false;
    // A leftover temporary file keeps its old mode; narrow it before anything is written.
    bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, bytes) && ::fsync(fd) == 0;
    // close() runs even when an earlier step failed; its error also counts, since a write may only
    // surface at close.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(tmp.c_str(), target.c_str()) == 0) {
        sync_folder(target.parent_path());
        return true;
    }
    const int error = errno;  // the caller may want to say why
    ::unlink(tmp.c_str());
    errno = error;
    return false;
}

}  // namespace app
