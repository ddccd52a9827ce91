// A stream `cat` in a real terminal of 50×200 without a window: the pty, the reader thread, the
// screen model and the judging of its output, as a tab has them, minus the drawing. Wall time of
// the cat, and the CPU time of this process (the reader thread, nearly all of it) as a counter;
// `changes`: how many times the reader found the screen's text changed after a batch.
// The streams are those of /work/shared/streams (gen-streams.py), in $QUILLMESH_STREAMS (default
// /tmp/streams). Run by hand: build/bench/bench_terminal_ingest
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "process/shell_quote.h"
#include "term/terminal.h"

namespace {

double cpu_seconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(use.ru_utime) + s(use.ru_stime);
}

// Waits for the title the shell sets around the cat, looking as often as a frame would.
void wait_for_title(const term::Terminal& t, const std::string& title) {
    while (t.title() != title && !t.exited()) std::this_thread::sleep_for(std::chrono::milliseconds(16));
}

void BM_TerminalCat(benchmark::State& state, const char* name) {
    const char* dir = std::getenv("QUILLMESH_STREAMS");
    std::filesystem::path path = std::filesystem::path(dir ? dir : "/tmp/streams") / name;
    if (!std::filesystem::exists(path)) {
        state.SkipWithError(("no stream " + path.string() + ": see gen-streams.py").c_str());
        return;
    }
    setenv("SHELL", "/bin/sh", 1);
    // The cat starts once the redraw that follows the resize below is over (see term::Activity).
    std::string command = "sleep 1.5; printf '\\033]0;go\\007'; cat " + app::shell_quote(path.string()) +
                          "; printf '\\033]0;done\\007'; exec sleep 100";
    double cpu = 0;
    uint64_t changes = 0;
    for (auto _ : state) {
        auto t = term::Terminal::spawn(command, std::filesystem::temp_directory_path().string(), {});
        t->resize(50, 200, 1600, 800);
        wait_for_title(*t, "go");
        auto start = std::chrono::steady_clock::now();
        double cpu_start = cpu_seconds();
        uint64_t changes_start = t->screen_changes();
        wait_for_title(*t, "done");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpu += cpu_seconds() - cpu_start;
        changes += t->screen_changes() - changes_start;
    }
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters["changes"] = benchmark::Counter(double(changes), benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(BM_TerminalCat, plain, "plain.txt")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TerminalCat, mixed, "mixed.txt")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
