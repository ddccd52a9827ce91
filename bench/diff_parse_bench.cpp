// Reading a large unified diff into files and rows, as the changes loader does for a big
// change set: many files of several hunks with code-like lines, close to the 40 MiB cap.
#include <benchmark/benchmark.h>

#include <string>

#include "diff/parse.h"

namespace {

std::string generated_diff(std::size_t target_bytes) {
    std::string text;
    text.reserve(target_bytes + 4096);
    for (int f = 0; text.size() < target_bytes; ++f) {
        std::string name = "src/module_" + std::to_string(f % 97) + "/file_" + std::to_string(f) + ".cpp";
        text += "diff --git a/" + name + " b/" + name + "\nindex 3f2a1b4..9c8d7e6 100644\n--- a/" + name + "\n+++ b/" +
                name + "\n";
        for (int h = 0; h < 8; ++h) {
            int start = 1 + h * 60;
            text += "@@ -" + std::to_string(start) + ",12 +" + std::to_string(start) + ",13 @@ void handler()\n";
            for (int l = 0; l < 12; ++l) {
                const char* code = "\tif (request.size() > limit) return respond(413, \"Payload too large\");";
                text += (l == 5 ? "-" : " ");
                text += code;
                text += "\n";
                if (l == 5) text += std::string("+") + code + " // checked\n+\t++handled;\n";
            }
        }
    }
    return text;
}

void BM_ParseLargeDiff(benchmark::State& state) {
    const std::string text = generated_diff(std::size_t(state.range(0)) << 20);
    std::size_t files = 0;
    for (auto _ : state) {
        auto parsed = diff::parse(text);
        files = parsed.size();
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
    state.counters["files"] = double(files);
}
BENCHMARK(BM_ParseLargeDiff)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
