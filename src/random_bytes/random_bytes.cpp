/*
 * Fills a buffer of the asked size from /dev/urandom, retrying reads that a signal interrupts and
 * going on after short reads; on any other error, or at end of data, it gives nothing rather than
 * a partial buffer.
 */
#include "random_bytes/random_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace app {

std::optional<std::vector<std::uint8_t>> random_bytes(std::size_t count) {
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::vector<std::uint8_t> out(count);
    std::size_t got = 0;
    while (got < count) {
        ssize_t n = ::read(fd, out.data() + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    ::close(fd);
    if (got < count) return std::nullopt;
    return out;
}

}  // namespace app
