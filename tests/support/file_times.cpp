/*
 * Sets only a path's modification time from a millisecond count, without following a link; failure
 * throws.
 */
#include "support/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <stdexcept>

namespace testing_support {

void set_mtime_ms(const std::filesystem::path& path, std::uint64_t ms) {
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    // Splits ms into seconds and nanoseconds: 1500 becomes 1 s and 500,000,000 ns.
    times[1].tv_sec = time_t(ms / 1000);
    times[1].tv_nsec = long(ms % 1000) * 1000000;
    if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("utimensat failed: " + path.string());
}

}  // namespace testing_support
