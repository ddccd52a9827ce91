#include "answers/wake.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace answers {

Wake::Wake() {
    read_fd_ = write_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (read_fd_ >= 0) return;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    read_fd_ = ends[0];
    write_fd_ = ends[1];
}

Wake::~Wake() {
    if (write_fd_ >= 0 && write_fd_ != read_fd_) ::close(write_fd_);
    if (read_fd_ >= 0) ::close(read_fd_);
}

void Wake::post() {
    // Eight bytes count one for an eventfd; in a pipe, a full one wakes the reader as well.
    const std::uint64_t one = 1;
    if (write_fd_ >= 0) (void)!::write(write_fd_, &one, sizeof one);
}

void Wake::drain() {
    if (read_fd_ < 0) return;
    // An eventfd is emptied by one read of its count, a pipe by reading until nothing is left.
    char bytes[256];
    if (read_fd_ == write_fd_) {
        (void)!::read(read_fd_, bytes, sizeof(std::uint64_t));
        return;
    }
    while (::read(read_fd_, bytes, sizeof bytes) > 0) {
    }
}

}  // namespace answers
