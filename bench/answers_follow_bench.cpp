// The answer watch reading an agent's conversation file as it grows: the lines of a Claude turn
// in the mix the real agent writes (a large request shape, attachments, a tool's output), taken
// line by line, and one read after the file grew by a lot since the last one. And a search for
// the file a message went to, as it takes a change in the folders it watches.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "answers/follow_file.h"
#include "answers/searches.h"

namespace fs = std::filesystem;

namespace {

std::string filler(std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += "line of output with some words in it\\n";
    return text;
}

// One turn, about 100 KB: the shape of the request the agent sent, attachments, a message, a
// tool call and its output, the answer.
const std::string& turn() {
    static const std::string lines = [] {
        const std::string stamp =
            R"("timestamp":"2026-12-15T05:37:50.911Z","sessionId":"4f0927b4-0305-4378-aea8-2ec8d13b388e")";
        std::string out;
        out += R"({"type":"api-request-shape",)" + stamp + R"(,"shape":{"system":[{"type":"text","text":")" +
               filler(40'000) + "\"}]}}\n";
        for (int i = 0; i < 8; ++i)
            out += R"({"parentUuid":"a","isSidechain":false,"attachment":{"type":"environment","text":")" +
                   filler(8'000) + R"("},"type":"attachment",)" + stamp + "}\n";
        out += R"({"parentUuid":null,"isSidechain":false,"type":"user","message":{"role":"user","content":"hello"},)" +
               stamp + "}\n";
        out +=
            R"({"parentUuid":"b","isSidechain":false,"type":"assistant","message":{"role":"assistant","content":[{"type":"tool_use","id":"t1","name":"Bash","input":{"command":"ls"}}]},)" +
            stamp + "}\n";
        out +=
            R"({"parentUuid":"c","isSidechain":false,"type":"user","message":{"role":"user","content":[{"type":"tool_result","tool_use_id":"t1","content":")" +
            filler(20'000) + "\"}]}," + stamp + "}\n";
        out +=
            R"({"parentUuid":"d","isSidechain":false,"type":"assistant","message":{"role":"assistant","content":[{"type":"text","text":"Done."}]},)" +
            stamp + "}\n";
        return out;
    }();
    return lines;
}

struct Folder {
    fs::path root;
    Folder() {
        std::string templ = (fs::temp_directory_path() / "quillmesh-bench-XXXXXX").string();
        root = mkdtemp(templ.data());
    }
    ~Folder() { fs::remove_all(root); }
};

// Lines as they come, fed in blocks of a read's size.
void BM_TakeLines(benchmark::State& state) {
    std::string block;
    while (block.size() < (1u << 20)) block += turn();
    answers::FollowFile file(answers::Agent::Claude, "");
    for (auto _ : state) {
        file.feed(block);
        benchmark::DoNotOptimize(file.latest());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * block.size()));
}
BENCHMARK(BM_TakeLines);

// A file followed from its start, grown by the argument's MB before the next read: the time of
// that read (the watch thread is busy for as long).
void BM_ReadAfterGrowth(benchmark::State& state) {
    Folder folder;
    const fs::path path = folder.root / "c.jsonl";
    const std::size_t grown = std::size_t(state.range(0)) << 20;
    std::string block;
    while (block.size() < (4u << 20)) block += turn();
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << turn();
        answers::FollowFile file(answers::Agent::Claude, path);
        file.read();
        {
            std::ofstream out(path, std::ios::binary | std::ios::app);
            for (std::size_t written = 0; written < grown; written += block.size()) out << block;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(file.read());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * grown));
}
BENCHMARK(BM_ReadAfterGrowth)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(3);

std::uint64_t now_ms() {
    using namespace std::chrono;
    return std::uint64_t(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// Codex's newest day folders as a busy month leaves them: 40 sessions a day of other projects,
// written to long before the message; the one that records it among today's.
void BM_CodexSearchPass(benchmark::State& state) {
    Folder folder;
    setenv("CODEX_HOME", (folder.root / "codex").c_str(), 1);
    const std::uint64_t sent = now_ms();
    const std::string project = "/work/project";
    for (int day = 1; day <= 30; ++day) {
        const fs::path dir = folder.root / "codex" / "sessions" / "2026" / "11" / (day < 10 ? "0" : "") +=
            std::to_string(day);
        fs::create_directories(dir);
        for (int i = 0; i < 40; ++i) {
            const fs::path file = dir / ("rollout-2026-11-01T00-00-00-0199a1b2-0000-7000-8000-" +
                                         std::to_string(100000 + day * 100 + i) + ".jsonl");
            std::ofstream(file) << R"({"type":"session_meta","payload":{"id":"x","cwd":"/work/other"}})"
                                << "\n"
                                << turn();
            const timespec old[2] = {{0, UTIME_OMIT}, {time_t(sent / 1000 - 86'400), 0}};
            utimensat(AT_FDCWD, file.c_str(), old, 0);
        }
    }
    const fs::path mine = folder.root / "codex" / "sessions" / "2026" / "11" / "30" /
                          "rollout-2026-11-30T00-00-00-0199a1b2-0000-7000-8000-000000000001.jsonl";
    std::ofstream(mine)
        << R"({"type":"session_meta","payload":{"id":"0199a1b2-0000-7000-8000-000000000001","cwd":"/work/project"}})"
        << "\n"
        << turn();
    using Steady = answers::Searches::Steady;
    answers::Searches search(nullptr, std::chrono::hours(1));
    const Steady::time_point now = Steady::now();
    search.want({answers::Search{answers::Agent::Codex, project, "nothing like it", sent, {}}}, now);
    while (!search.work(now, Steady::time_point::max())) {
    }
    // 0: every folder listed whole again, as the safety net does. 1: the file another agent
    // writes in today's folder, looked at by its name alone.
    std::map<fs::path, answers::FolderChange> changes;
    if (state.range(0))
        changes[mine.parent_path()] = {.names = {mine.filename().string()}};
    else
        for (const auto& day : search.folders()) changes[day] = {.all = true};
    for (auto _ : state) {
        search.changed(changes);
        search.work(now, Steady::time_point::max());
        benchmark::DoNotOptimize(search.found());
    }
    unsetenv("CODEX_HOME");
}
BENCHMARK(BM_CodexSearchPass)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
