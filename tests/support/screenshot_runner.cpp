/*
 * Holds test helpers for pixel checks and child processes. Images are loaded as row-major RGBA
 * bytes and probed by pixel or by the share of a rectangle near a colour. run_program spawns a
 * program with an edited environment and reads both its pipes until they close or a time limit
 * passes.
 */
#include "support/screenshot_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>

extern char** environ;

namespace testing_support {

Rgba Image::pixel(int x, int y) const {
    // Four bytes per pixel, row after row. On a width of 10, pixel (3,2) starts at (2*10+3)*4 =
    // 92.
    const std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

double Image::share_near(int x0, int y0, int x1, int y1, Rgba c, int tol) const {
    long hits = 0, total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Rgba p = pixel(x, y);
            ++total;
            // The bool counts as 0 or 1, so hits grows only when all four channels are within tol.
            hits += std::abs(p.r - c.r) <= tol && std::abs(p.g - c.g) <= tol && std::abs(p.b - c.b) <= tol &&
                    std::abs(p.a - c.a) <= tol;
        }
    // An empty rectangle gives 0 rather than dividing by zero.
    return total ? double(hits) / double(total) : 0.0;
}

std::optional<Image> load_png(const std::filesystem::path& path) {
    int w, h, n;
    // Asking for 4 channels makes stb_image convert any file to RGBA, so pixels always holds w*h*4
    // bytes. n still receives the file's own channel count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) return std::nullopt;
    Image img{w, h, std::vector<std::uint8_t>(data, data + std::size_t(w) * h * 4)};
    stbi_image_free(data);
    return img;
}

bool have_display() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env, int timeout_s) {
    std::vector<std::string> env_strings;
    std::set<std::string> replaced;
    // A name from `env` is marked replaced even when its value is empty, so the inherited entry is
    // dropped and the variable ends up unset.
    for (const auto& [k, v] : env) {
        replaced.insert(k);
        if (!v.empty()) env_strings.push_back(k + "=" + v);
    }
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        // An entry without '=' makes find return npos, so the whole entry is taken as its name.
        if (!replaced.count(entry.substr(0, entry.find('=')))) env_strings.push_back(entry);
    }
    std::vector<char*> envp, argv;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    for (auto& s : all) argv.push_back(s.data());
    argv.push_back(nullptr);

    int out_pipe[2], err_pipe[2];
    // O_CLOEXEC keeps the pipe ends out of the child except where dup2 copies them onto 1 and 2.
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    // Standard input reads /dev/null, so a child that reads input gets end of file at once.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close the write ends; otherwise read never sees end of file and the loop
    // below runs until the time limit.
    close(out_pipe[1]);
    close(err_pipe[1]);
    RunResult result;
    // A spawn failure leaves exit_code at -1 and puts the error text in err.
    if (rc != 0) {
        close(out_pipe[0]);
        close(err_pipe[0]);
        result.err = std::strerror(rc);
        return result;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int open_fds = 2;
    bool timed_out = false;
    while (open_fds > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        // A poll that times out or fails goes back to the deadline check, which ends the loop.
        if (poll(fds, 2, int(left.count())) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP is read too, because a hung-up pipe only shows end of file through a read
            // returning 0.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_fds;
            } else {
                (i == 0 ? result.out : result.err).append(buf, std::size_t(n));
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    // waitpid reaps the child also after a SIGKILL, so no zombie is left.
    waitpid(pid, &status, 0);
    // A child killed by a signal reports 128 plus its number, e.g. SIGSEGV (11) gives 139.
    result.exit_code = timed_out ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace testing_support
