// What fonts cost a frame: the first frame of a window with a shell tab (fonts loaded and made
// from nothing), a terminal full of Chinese and Japanese text the first and the second time, and
// 20 board zoom steps. Each reports its worst frame in ms ("worst_ms").
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/quillmesh.h"
#include "gui/fonts.h"
#include "gui/input.h"
#include "main/fonts.h"
#include "gui/layout.h"
#include "term/terminal.h"
#include "theme/theme.h"
#include "utf8_text/utf8_text.h"

// Built before and after glyphs were made on demand, to compare the two.
#if __has_include("gui/glyph_cache.h")
#include "gui/glyph_cache.h"
#define GLYPHS_ON_DEMAND 1
#endif

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

bool prepare_fonts() { return gui::Fonts::of_current().prepare_frame(); }

bool fonts_pending() {
#ifdef GLYPHS_ON_DEMAND
    return gui::GlyphCache::of_current().pending();
#else
    return gui::Fonts::of_current().dirty();
#endif
}

// A context as the window makes it, with the program's fonts (made on a thread where they can be).
ImGuiContext* fresh_context() {
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1440, 900);
    io.DeltaTime = 1.0f / 60.0f;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    gui::install_key_map(io);
    entry::load_fonts_for(ctx, false, "Default", "Default");
#ifdef GLYPHS_ON_DEMAND
    gui::GlyphCache::of_current().run_in_background([] {});
#endif
    return ctx;
}

// The start of a frame as the window loop runs it (the texture upload left out).
void new_frame() {
    if (prepare_fonts()) {
        unsigned char* pixels;
        int w, h;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ImGui::NewFrame();
}

// Text of the CJK blocks, 200 columns (100 wide characters) by 50 rows, few repeats.
std::string cjk_screen() {
    std::string s;
    char32_t c = 0x4E00;
    for (int row = 0; row < 50; ++row) {
        for (int col = 0; col < 100; ++col) {
            char32_t ch = (row % 5 == 4) ? char32_t(0x3041 + (col % 80)) : c++;
            if (c > 0x4E00 + 1800) c = 0x4E00;
            utf8_text::append(s, ch);
        }
        if (row < 49) s += "\r\n";
    }
    return s;
}

// A main struct in a fresh ImGui context without a GPU, one project with `tabs` terminals.
class Window {
public:
    Window(int tabs, const std::string& screen, bool board) {
        folder_ = std::filesystem::temp_directory_path() / "quillmesh-fonts-bench";
        std::filesystem::create_directories(folder_);
        setenv("QUILLMESH_DATA_DIR", (folder_ / "data").c_str(), 1);
        ctx_ = fresh_context();
        gui::CreationContext cc{ctx_, nullptr, std::make_shared<gui::Repaint>()};
        app::Services services = app::Services::system();
        services.start_workers = nullptr;
        services.agent_tools.reset();
        q_ = std::make_unique<app::Quillmesh>(cc, std::nullopt, services);
        app::Project project = app::Project::for_folder(folder_.string());
        project.canvas = board;
        for (int i = 0; i < tabs; ++i) {
            app::Tab tab;
            tab.id = q_->next_id++;
            tab.title = "Shell " + std::to_string(i + 1);
            tab.compose = false;
            tab.terminal = term::Terminal::demo(screen);
            project.tabs.push_back(std::move(tab));
        }
        q_->projects.push_back(std::move(project));
        q_->active = 0;
    }
    ~Window() {
        q_->projects.clear();
        q_.reset();
        ImGui::DestroyContext(ctx_);
    }
    // One frame; its time in ms.
    double frame() {
        auto start = Clock::now();
        new_frame();
        gui::FrameInput input;
        q_->ui(ctx_, input);
        ImGui::Render();
        return ms_since(start);
    }
    app::Quillmesh& q() { return *q_; }

private:
    std::filesystem::path folder_;
    ImGuiContext* ctx_ = nullptr;
    std::unique_ptr<app::Quillmesh> q_;
};

// One terminal filling a 1440 × 900 window, drawn as a pane draws it.
class TermWindow {
public:
    explicit TermWindow(const std::string& screen) {
        ctx_ = fresh_context();
        term_ = term::Terminal::demo(screen);
    }
    ~TermWindow() {
        term_.reset();
        ImGui::DestroyContext(ctx_);
    }
    term::Terminal& term() { return *term_; }
    double frame() {
        auto start = Clock::now();
        new_frame();
        gui::FrameInput input;
        const gui::Rect rect{0, 0, 1440, 900};
        gui::begin_panel("pane", rect, theme_.bg);
        term_->show_with_id(input, rect, theme_, false, true, "term1", 13);
        gui::end_panel();
        ImGui::Render();
        return ms_since(start);
    }

private:
    ImGuiContext* ctx_ = nullptr;
    theme::Theme theme_ = theme::Theme::of(theme::ThemeName::Dark);
    std::unique_ptr<term::Terminal> term_;
};

// From nothing to the first frame of a window whose tab shows a shell prompt.
void BM_FirstFrame(benchmark::State& state) {
    double worst = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        Window w(1, "user@host:~/project$ ", false);
        w.frame();
        double t = ms_since(start);
        worst = std::max(worst, t);
        state.SetIterationTime(t / 1000);
    }
    state.counters["worst_ms"] = worst;
}

// A terminal full of CJK text: frames until every glyph is in (worst frame, and how long until
// all are in), then the same screen again.
void BM_CjkFirstTime(benchmark::State& state) {
    const std::string screen = cjk_screen();
    double worst = 0, settled = 0;
    for (auto _ : state) {
        TermWindow w("");
        w.frame();
        w.frame();
        if (auto model = w.term().lock_screen()) model->feed(screen);
        auto start = Clock::now();
        int frames = 0;
        do {
            worst = std::max(worst, w.frame());
            ++frames;
        } while (fonts_pending() && frames < 100000);
        double t = ms_since(start);
        settled = std::max(settled, t);
        state.SetIterationTime(t / 1000);
    }
    state.counters["worst_ms"] = worst;
    state.counters["all_in_ms"] = settled;
}

void BM_CjkSecondTime(benchmark::State& state) {
    TermWindow w(cjk_screen());
    for (int i = 0; i < 100000 && (i < 3 || fonts_pending()); ++i) w.frame();
    double worst = 0;
    for (auto _ : state) worst = std::max(worst, w.frame());
    state.counters["worst_ms"] = worst;
}

// 20 clicks on the board's zoom buttons (10 in from 0.2, then 10 out), 4 cards with shell text.
void BM_BoardZoomSteps(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "drwxr-xr-x  5 user user 4096 Jan  1 12:00 folder" + std::to_string(i) + "\r\n";
    double worst = 0;
    for (auto _ : state) {
        Window w(4, text, true);
        auto& board = w.q().projects[0].board;
        board.zoom = 0.2f;
        for (int i = 0; i < 3; ++i) w.frame();
        double total = 0;
        for (int step = 0; step < 20; ++step) {
            board.zoom = std::clamp(step < 10 ? board.zoom * 1.2f : board.zoom / 1.2f, 0.2f, 1.6f);
            for (int f = 0; f < 2; ++f) {
                double t = w.frame();
                total += t;
                worst = std::max(worst, t);
            }
        }
        state.SetIterationTime(total / 1000);
    }
    state.counters["worst_ms"] = worst;
}

}  // namespace

BENCHMARK(BM_FirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CjkFirstTime)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CjkSecondTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardZoomSteps)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
