// The floor for terminal ingest: runs a command on a pseudo-terminal of the given size and reads
// everything it writes as fast as the kernel hands it over, keeping nothing. window_bench.py's
// ingest runs its stream through this beside the two terminals.
//
//     pty_drain ROWS COLS COMMAND [ARG...]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: pty_drain ROWS COLS COMMAND [ARG...]\n");
        return 2;
    }
    winsize size{};
    size.ws_row = static_cast<unsigned short>(std::atoi(argv[1]));
    size.ws_col = static_cast<unsigned short>(std::atoi(argv[2]));
    int master = -1;
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (child == 0) {
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    fcntl(master, F_SETFL, O_NONBLOCK);
    std::vector<char> buffer(std::size_t(1) << 20);
    for (;;) {
        ssize_t n = read(master, buffer.data(), buffer.size());
        if (n > 0) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{master, POLLIN, 0};
            poll(&p, 1, -1);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return 0;  // the other side closed
    }
}
