// Escaped paths typed key by key into an interactive bash, as a drop onto a terminal does: the
// shell must see one word naming the file, and nothing in the name may run.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "process/shell_quote.h"
#include "support/temp_home.h"

namespace {

class InteractiveBash {
public:
    explicit InteractiveBash(const std::filesystem::path& cwd) {
        pid_ = forkpty(&fd_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            if (chdir(cwd.c_str()) != 0) _exit(127);
            setenv("PS1", "$ ", 1);
            setenv("TERM", "xterm-256color", 1);
            setenv("HISTFILE", "/dev/null", 1);
            execlp("bash", "bash", "--norc", "--noprofile", "-i", nullptr);
            _exit(127);
        }
    }
    ~InteractiveBash() {
        type("exit\n");
        drain(std::chrono::milliseconds(200));
        close(fd_);
        waitpid(pid_, nullptr, 0);
    }
    void type(const std::string& keys) {
        for (char c : keys) {
            ASSERT_EQ(write(fd_, &c, 1), 1);
            drain(std::chrono::milliseconds(0));
        }
    }
    // Reads the echo so the pty never fills up.
    void drain(std::chrono::milliseconds wait) {
        pollfd p{fd_, POLLIN, 0};
        char buf[4096];
        while (poll(&p, 1, int(wait.count())) > 0 && (p.revents & POLLIN))
            if (read(fd_, buf, sizeof buf) <= 0) break;
    }

private:
    int fd_ = -1;
    pid_t pid_ = -1;
};

}  // namespace

TEST(ShellEscapePathTyped, HostileNamesStayOneWordAndRunNothing) {
    testing_support::TempHome home;
    const auto dir = home.root() / "drop";
    std::filesystem::create_directories(dir);
    const std::string names[] = {
        "a\ntouch PWNED\n",
        "tab\there",
        "esc\x1b"
        "a",  // ESC then a letter is a readline key binding
        "cr\rtouch PWNED\r",
        "$(touch PWNED)",
        "`touch PWNED`;touch PWNED",
        "quote'\"\\!!",
        "-rf",
    };
    InteractiveBash bash(dir);
    int n = 0;
    for (const auto& name : names) {
        const auto out = dir / ("out" + std::to_string(n++));
        bash.type("printf %s " + app::shell_escape_path(name) + " > " + out.filename().string() + "\n");
        // The shell answers within milliseconds; poll instead of sleeping a fixed time.
        for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) {
            bash.drain(std::chrono::milliseconds(10));
        }
        bash.drain(std::chrono::milliseconds(20));
        ASSERT_TRUE(std::filesystem::exists(out)) << name;
        std::string expected = name[0] == '-' ? "./" + name : name;
        EXPECT_EQ(testing_support::read_file(out), expected) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "PWNED"));
}
