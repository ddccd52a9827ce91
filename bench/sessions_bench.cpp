// Session scans of the binding pass, which runs on the UI thread every 1.5 s: ~1,000 session
// files per project. Runs in a temporary HOME and CODEX_HOME.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "codex/codex.h"
#include "context/context.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 1000;
const std::string kProject = "/work/project";

std::uint64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

void set_mtime(const fs::path& path, std::uint64_t ms) {
    timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long(ms % 1000) * 1000000}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::string uuid(int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-0000-4000-8000-%012x", n, n);
    return buf;
}

// A temporary home filled once for every benchmark of this run.
struct Homes {
    fs::path root;
    Homes() {
        std::string templ = (fs::temp_directory_path() / "quillmesh-bench-XXXXXX").string();
        root = mkdtemp(templ.data());
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("CODEX_HOME", (root / "codex").c_str(), 1);
        const std::uint64_t old = now_ms() - 86'400'000;
        // Claude: 1,000 sessions of about 4 KB, all older than any start time used below.
        const std::string body(4000, 'x');
        for (int i = 0; i < kFiles; ++i) {
            auto path = *context::sessions_dir(kProject) / (uuid(i) + ".jsonl");
            write(path, "{\"type\":\"user\",\"message\":{\"content\":\"" + body + "\"}}\n");
            set_mtime(path, old);
        }
        // Codex: 1,000 rollouts over the newest 3 days, 200 older days behind them.
        for (int i = 0; i < kFiles; ++i) {
            auto path = root / "codex" / "sessions" / "2026" / "01" / ("0" + std::to_string(1 + i % 3)) /
                        ("rollout-2026-01-01T00-00-00-" + uuid(i) + ".jsonl");
            write(path, R"({"timestamp":"2026-01-01T00:00:00Z","type":"session_meta","payload":{"id":")" + uuid(i) +
                            R"(","cwd":"/work/other","timestamp":"2026-01-01T00:00:00Z","instructions":")" +
                            std::string(8000, 'i') + "\"}}\n");
            set_mtime(path, old);
        }
        for (int d = 0; d < 200; ++d) {
            auto path = root / "codex" / "sessions" / "2025" / std::to_string(10 + d / 28) /
                        std::to_string(10 + d % 28) / ("rollout-" + uuid(100000 + d) + ".jsonl");
            write(path, "{}\n");
        }
    }
    ~Homes() { fs::remove_all(root); }
};

Homes& homes() {
    static Homes h;
    return h;
}

void BM_ClaudeFindNewSession(benchmark::State& state) {
    homes();
    const std::vector<std::string> known = {uuid(1), uuid(2), uuid(3)};
    for (auto _ : state) benchmark::DoNotOptimize(context::find_new_session(kProject, now_ms(), known));
}
BENCHMARK(BM_ClaudeFindNewSession)->Unit(benchmark::kMicrosecond);

// Every file is recent, so every first line (8 KB) is read and parsed: the worst case.
void BM_CodexFindNewSession(benchmark::State& state) {
    homes();
    const bool recent = state.range(0) != 0;
    const std::uint64_t start = recent ? 0 : now_ms();
    for (auto _ : state) benchmark::DoNotOptimize(codex::find_new_session(kProject, start, {}));
    state.SetLabel(recent ? "every first line read" : "metadata only");
}
BENCHMARK(BM_CodexFindNewSession)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CodexSessionExists(benchmark::State& state) {
    homes();
    for (auto _ : state) benchmark::DoNotOptimize(codex::session_exists("ffffffff-0000-4000-8000-00000000ffff"));
}
BENCHMARK(BM_CodexSessionExists)->Unit(benchmark::kMicrosecond);

}  // namespace
