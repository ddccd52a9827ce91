// Bytes per second into the terminal screen model, side by side with libvterm's
// state layer alone (callbacks doing nothing: the upper bound) and libvterm's
// screen layer (what term::Screen replaces); and the memory of 20 terminals
// with full scrollback; and the judging of each read's output as the terminal does it. Run by hand:
// build/bench/bench_term; the instructions the model spends, which do not move with the machine's
// load: bench/term_ingest_instructions.sh
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <vterm.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "term/activity.h"
#include "term/screen.h"

namespace {

constexpr int kRows = 50, kCols = 200;
constexpr size_t kBlock = 64 * 1024;

// Output like an agent's: 16, 256 and 24-bit colours, box drawing, Hebrew,
// dim text, cursor moves and line erases.
std::string agent_stream() {
    std::string s;
    const char* words[] = {"Reading", "src/term/screen.cpp",
                           "⏺",     "Update(tests)",
                           "שלום",    "עולם",
                           "│",       "✻",
                           "⎿",       "def",
                           "return",  "const",
                           "❯"};
    for (int i = 0; s.size() < (8u << 20); ++i) {
        s += "\x1b[38;5;" + std::to_string(i % 256) + "m╭" + std::string("─") + "──────────────────────╮\x1b[0m\r\n";
        s += "\x1b[38;2;" + std::to_string(i % 256) + ";120;200m⏺\x1b[39m ";
        for (int w = 0; w < 14; ++w) {
            s += (w % 3 == 0) ? "\x1b[3" + std::to_string(w % 8) + "m" : (w % 5 == 0 ? "\x1b[2m" : "");
            s += words[(i + w) % 13];
            s += "\x1b[22;39m ";
        }
        s += "\r\n  ⎿  \x1b[48;5;236m\x1b[32m+ added line " + std::to_string(i) + "\x1b[K\x1b[0m\r\n";
        if (i % 10 == 0)
            s += "\x1b[" + std::to_string(1 + i % 40) + ";5H\x1b[1;33mstatus " + std::to_string(i) +
                 "\x1b[0m\x1b[K\x1b[50;1H\r\n";
    }
    return s;
}

// `seq`-like output: one short line after another.
std::string line_stream() {
    std::string s;
    for (int i = 1; s.size() < (8u << 20); ++i) s += std::to_string(i) + "\r\n";
    return s;
}

const std::string& stream(int which) {
    static const std::string agent = agent_stream(), lines = line_stream();
    return which == 0 ? agent : lines;
}

template <class Feed>
void run(benchmark::State& state, Feed&& feed) {
    const std::string& s = stream(int(state.range(0)));
    for (auto _ : state) {
        for (size_t at = 0; at < s.size(); at += kBlock) feed(std::string_view(s).substr(at, kBlock));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
    state.SetLabel(state.range(0) == 0 ? "agent-like" : "line-by-line");
}

void BM_Screen(benchmark::State& state) {
    term::Screen screen(kRows, kCols);
    run(state, [&](std::string_view b) {
        screen.feed(b);
        screen.take_output();
    });
}

void BM_VTermStateOnly(benchmark::State& state) {
    VTerm* vt = vterm_new(kRows, kCols);
    vterm_set_utf8(vt, 1);
    static const VTermStateCallbacks callbacks = {
        [](VTermGlyphInfo*, VTermPos, void*) { return 1; },
        [](VTermPos, VTermPos, int, void*) { return 1; },
        [](VTermRect, int, int, void*) { return 1; },
        [](VTermRect, VTermRect, void*) { return 1; },
        [](VTermRect, int, void*) { return 1; },
        nullptr,
        [](VTermAttr, VTermValue*, void*) { return 1; },
        [](VTermProp, VTermValue*, void*) { return 1; },
        nullptr,
        nullptr,
        nullptr,
    };
    VTermState* st = vterm_obtain_state(vt);
    vterm_state_set_callbacks(st, &callbacks, nullptr);
    vterm_state_reset(st, 1);
    run(state, [&](std::string_view b) { vterm_input_write(vt, b.data(), b.size()); });
    vterm_free(vt);
}

void BM_VTermScreenLayer(benchmark::State& state) {
    VTerm* vt = vterm_new(kRows, kCols);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    static const VTermScreenCallbacks callbacks = {
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        [](int, const VTermScreenCell*, void*) { return 1; },  // scrollback lines handed out and dropped
        nullptr,
    };
    vterm_screen_set_callbacks(screen, &callbacks, nullptr);
    vterm_screen_reset(screen, 1);
    run(state, [&](std::string_view b) { vterm_input_write(vt, b.data(), b.size()); });
    vterm_free(vt);
}

// Fed in reads of range(1) bytes, as the pty hands them over, with the output judged after each
// read: by the digest the screen keeps from the rows that changed (range(2) 0, what the terminal
// does), or by its whole text made afresh (1, for comparison).
void BM_ScreenJudged(benchmark::State& state) {
    const std::string& s = stream(int(state.range(0)));
    const size_t read = size_t(state.range(1));
    const bool by_text = state.range(2) != 0;
    term::Screen screen(kRows, kCols);
    term::Activity activity;
    uint64_t now = 0;
    for (auto _ : state) {
        for (size_t at = 0; at < s.size(); at += read) {
            screen.feed(std::string_view(s).substr(at, read));
            screen.take_output();
            if (by_text)
                activity.seen(screen.live_text(), ++now);
            else
                activity.seen(screen.live_digest(), ++now, [&] { return screen.live_text(); });
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
    state.SetLabel(std::string(state.range(0) == 0 ? "agent-like" : "line-by-line") +
                   (by_text ? ", by text" : ", by digest"));
}

BENCHMARK(BM_Screen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenJudged)->ArgsProduct({{0, 1}, {256, 4096}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VTermStateOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VTermScreenLayer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

// 20 terminals of 50×200 whose 5000-line scrollbacks are full of agent-like or `seq`-like lines.
void BM_MemoryOf20FullTerminals(benchmark::State& state) {
    const std::string& s = stream(int(state.range(0)));
    for (auto _ : state) {
        size_t before = resident_bytes();
        std::vector<std::unique_ptr<term::Screen>> screens;
        size_t model = 0;
        for (int t = 0; t < 20; ++t) {
            auto screen = std::make_unique<term::Screen>(kRows, kCols);
            for (size_t at = 0; screen->scrollback_lines() < term::Screen::kScrollbackLines;
                 at = (at + kBlock) % s.size())
                screen->feed(std::string_view(s).substr(at, kBlock));
            model += screen->memory_bytes();
            screens.push_back(std::move(screen));
        }
        state.counters["MB_per_terminal_model"] = double(model) / 20 / (1 << 20);
        state.counters["MB_per_terminal_rss"] = double(resident_bytes() - before) / 20 / (1 << 20);
    }
    state.SetLabel(state.range(0) == 0 ? "agent-like" : "line-by-line");
}
BENCHMARK(BM_MemoryOf20FullTerminals)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
