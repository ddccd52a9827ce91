#include "safe_file/link_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace safe_file {

namespace {
constexpr int kMaxLinks = 40;  // as many as the kernel follows in one path
}

std::variant<std::filesystem::path, int> link_target(const std::filesystem::path& path) {
    std::filesystem::path at = path;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno == ENOENT) return at;  // nothing there yet: this is the name to create
            return errno;
        }
        if (!S_ISLNK(st.st_mode)) return at;
        std::string to(std::size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = ::readlink(at.c_str(), to.data(), to.size());
        if (n < 0) return errno;
        if (std::size_t(n) >= to.size()) return ENAMETOOLONG;  // changed while read
        to.resize(std::size_t(n));
        if (to.empty()) return ENOENT;
        std::filesystem::path next(to);
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return ELOOP;
}

}  // namespace safe_file
