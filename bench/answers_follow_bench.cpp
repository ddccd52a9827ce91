// The answer watch reading an agent's conversation file as it grows: the lines of a Claude turn
// in the mix the real agent writes (a large request shape, attachments, a tool's output), taken
// line by line, and one read after the file grew by a lot since the last one.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "answers/follow_file.h"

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

}  // namespace
