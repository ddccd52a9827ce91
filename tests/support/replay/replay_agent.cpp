// Plays a recording of a real agent's terminal output with its timing, as tools/record_pty.py
// makes them. A line "DELAY_MS<TAB>BYTES" writes the bytes after the delay; a line "> BYTES"
// waits until the same bytes were typed. In BYTES, "\xNN" stands for one byte. After the last
// line it reads and drops input until the terminal goes.
//   replay_agent RECORDING
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

namespace {

std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
            out += char(std::stoi(s.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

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
    if (argc != 2) {
        std::fprintf(stderr, "usage: replay_agent RECORDING\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "replay_agent: cannot read %s\n", argv[1]);
        return 1;
    }
    termios mode{};
    if (tcgetattr(0, &mode) == 0) {
        cfmakeraw(&mode);
        tcsetattr(0, TCSANOW, &mode);
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("> ")) {
            wait_for(unescape(line.substr(2)));
            continue;
        }
        size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(line.substr(0, tab))));
        write_all(unescape(line.substr(tab + 1)));
    }
    char c;
    while (read(0, &c, 1) == 1) {
    }
}
