// Plays a recording of tests/fixtures/recordings (their README tells the format) onto its terminal
// with the recorded pauses divided by SPEED. Where the recording takes a size it sets the title
// "resize ROWS COLS" and waits for a line of input: the test resizes the terminal, then answers.
// Where keys were typed it waits until the same keys are typed. At the end the title is
// "replayed", and it reads and drops input until the terminal goes. NAME is the process name the
// terminal sees in front (the tool it stands for).
//   replay_agent RECORDING [SPEED [NAME]]
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "support/recordings.h"

namespace {

void write_all(const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = write(1, bytes.data() + done, bytes.size() - done);
        if (n <= 0) _exit(0);
        done += size_t(n);
    }
}

std::string typed;  // input read and not yet matched

// The first place `want` was typed in `typed`. An ESC that begins a sequence (the terminal's
// answer to a query) is no Esc key.
size_t typed_at(const std::string& want) {
    for (size_t at = typed.find(want); at != std::string::npos; at = typed.find(want, at + 1)) {
        size_t after = at + want.size();
        bool sequence = want == "\x1b" && after < typed.size() &&
                        std::string_view("[]PO_^").find(typed[after]) != std::string_view::npos;
        if (!sequence) return at;
    }
    return std::string::npos;
}

// Reads input until `want` was typed; what came before it is dropped, as a real agent's input box
// would hold it.
void wait_for(const std::string& want) {
    size_t at;
    while ((at = typed_at(want)) == std::string::npos) {
        char buf[4096];
        ssize_t n = read(0, buf, sizeof buf);
        if (n <= 0) _exit(0);
        typed.append(buf, size_t(n));
    }
    typed.erase(0, at + want.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: replay_agent RECORDING [SPEED [NAME]]\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "replay_agent: cannot read %s\n", argv[1]);
        return 1;
    }
    const long speed = argc > 2 ? std::max(1L, std::stol(argv[2])) : 1;
    if (argc > 3) prctl(PR_SET_NAME, argv[3]);
    termios mode{};
    if (tcgetattr(0, &mode) == 0) {
        cfmakeraw(&mode);
        tcsetattr(0, TCSANOW, &mode);
    }
    unsigned long last = 0;
    std::string line;
    while (std::getline(in, line)) {
        size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        unsigned long ms = std::stoul(line.substr(0, space));
        std::string_view rest = std::string_view(line).substr(space + 1);
        std::string_view kind = rest.substr(0, rest.find(' '));
        std::string_view data = kind.size() < rest.size() ? rest.substr(kind.size() + 1) : std::string_view();
        if (ms > last) std::this_thread::sleep_for(std::chrono::milliseconds((ms - last) / speed));
        last = std::max(last, ms);
        if (kind == "out") {
            write_all(testing_support::unescape_recorded(data));
        } else if (kind == "in") {
            wait_for(testing_support::unescape_recorded(data));
        } else if (kind == "size" || kind == "resize") {
            write_all("\x1b]0;resize " + std::string(data) + "\a");
            wait_for("\n");
        }
    }
    write_all("\x1b]0;replayed\a");
    char c;
    while (read(0, &c, 1) == 1) {
    }
}
