// One look for a program the agent opened (process::terminal_holders), as a terminal's I/O thread
// makes it: a job like an agent's, named after its tool, with an editor it opened reading the
// terminal, and a command of its own that does not. Run by hand: build/bench/bench_holder_look
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "process/terminal_holders.h"
#include "term/terminal.h"

namespace {

void BM_HolderLook(benchmark::State& state) {
    auto terminal = term::Terminal::spawn(
        "bash -c 'printf claude > /proc/$$/comm; cat <&0 & sleep 1000 < /dev/null & echo READY; wait'", "/", {});
    while (terminal->screen_text().find("READY") == std::string::npos && !terminal->exited())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const pid_t shell = terminal->child_pid().value_or(0);
    // The foreground job and the terminal, as the shell's /proc entry tells them.
    std::ifstream stat_file("/proc/" + std::to_string(shell) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
    long group = 0;
    std::sscanf(text.c_str() + text.rfind(')') + 1, " %*c %*d %*d %*d %*d %ld", &group);
    struct stat tty {};
    ::stat(("/proc/" + std::to_string(shell) + "/fd/0").c_str(), &tty);
    const process::AgentMark agent{"claude", 0};
    size_t holders = 0;
    for (auto _ : state) holders = process::terminal_holders(shell, pid_t(group), tty.st_rdev, agent).size();
    state.counters["holders"] = double(holders);
}
BENCHMARK(BM_HolderLook)->Unit(benchmark::kMicrosecond);

}  // namespace
