// The message box's per-frame layout: a typical few-line Hebrew message, and a long paste whose
// every character is measured and wrapped each frame (only the shown rows get bidi order).
#include <benchmark/benchmark.h>

#include <string>

#include "compose/layout.h"
#include "utf8_text/utf8_text.h"

namespace {

float width_of(char32_t c) { return c == U' ' ? 4.0f : 8.0f; }

void lay_out_text(benchmark::State& state, const std::u32string& text) {
    for (auto _ : state) {
        compose::Layout l = compose::lay_out(text, text.size(), 0, false, 900, 16, width_of);
        benchmark::DoNotOptimize(l.rows.data());
    }
    state.counters["chars"] = double(text.size());
}

std::u32string message(int lines) {
    std::u32string line =
        utf8_text::decode("שלום, תקן בבקשה את הבדיקות ב-src/compose (שורה 12) ואז run the tests again\n");
    std::u32string text;
    for (int i = 0; i < lines; ++i) text += line;
    return text;
}

void BM_FewLines(benchmark::State& state) { lay_out_text(state, message(4)); }
void BM_LongPaste(benchmark::State& state) { lay_out_text(state, message(700)); }  // about 56,000 characters

}  // namespace

BENCHMARK(BM_FewLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongPaste)->Unit(benchmark::kMicrosecond);
