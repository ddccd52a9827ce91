// CPU time to build the draw lists of busy terminal panes (no GPU): one pane and a 3×3 grid,
// at 200×50 and 250×70 cells, with output like an agent's (a colour per word, backgrounds, box
// drawing, symbols) and a worst case where every cell has its own colours.
// Run by hand: build/bench/bench_term_view
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/fonts.h"
#include "gui/layout.h"
#include "main/fonts.h"
#include "term/terminal.h"
#include "theme/theme.h"

namespace {

// Font size in pixels, used both to request the monospace font and when each terminal is drawn.
constexpr float kFontSize = 14;

std::string agent_screen(int rows, int cols) {
    const char* words[] = {"Reading", "src/term/view.cpp",
                           "⏺",     "Update(tests)",
                           "│",       "✻",
                           "⎿",       "return",
                           "const",   "❯",
                           "─────",   "if",
                           "(x)",     "{",
                           "}",       "std::string",
                           "42"};
    std::string s;
    for (int r = 0; r < rows; ++r) {
        int used = 0;
        for (int w = 0; used < cols - 20; ++w) {
            // Picks one of the 17 words; for example row 0, word 1 gives k = 3, "Update(tests)".
            int k = (r * 7 + w * 3) % 17;
            s += "\x1b[38;5;" + std::to_string((r * 13 + w * 29) % 256) + "m";
            if (w % 4 == 0) s += "\x1b[48;5;" + std::to_string(232 + (r + w) % 24) + "m";
            if (w % 5 == 0) s += "\x1b[1m";
            s += words[k];
            s += "\x1b[0m ";
            // Estimates the cells a word takes. The symbol words (k 2, 4, 5, 6, 9) are three UTF-8
            // bytes per cell, so their byte length is divided by 3, and 1 is added for the space.
            // A line stops once the estimate reaches cols − 20, and the longest word is 17 bytes,
            // so no row wraps.
            used += int(std::string(words[k]).size()) / (k == 2 || k == 4 || k == 5 || k == 6 || k == 9 ? 3 : 1) + 1;
            // "─────" is 15 bytes but five cells, so 15 + 1 − 10 leaves the true 6.
            if (k == 10) used -= 10;
        }
        // There is no line break after the last row, so the screen does not scroll.
        if (r + 1 < rows) s += "\r\n";
    }
    return s;
}

// Every cell gets its own 24-bit foreground and 256-colour background. The character cycles
// through 90 printable ASCII characters from '!', so row 1, column 2 is '$'.
std::string rainbow_screen(int rows, int cols) {
    std::string s;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            s += "\x1b[38;2;" + std::to_string((c * 7) % 256) + ";" + std::to_string((r * 11) % 256) + ";200m";
            s += "\x1b[48;5;" + std::to_string((r + c) % 256) + "m";
            s += char('!' + (r + c) % 90);
        }
        s += "\x1b[0m";
        if (r + 1 < rows) s += "\r\n";
    }
    return s;
}

class Panes {
public:
    Panes(int rows, int cols, int count, bool rainbow) {
        ctx_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(8000, 4000);
        io.DeltaTime = 1.0f / 60;
        // Lets ImGui draw large meshes with 16-bit indices by splitting them at vertex offsets.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        entry::load_fonts_for(ctx_, false, "Default", "Default");
        // Requests the monospace font at kFontSize so the atlas is built with it below.
        gui::Fonts::of_current().get(gui::Family::Monospace, kFontSize);
        gui::Fonts::of_current().build();
        unsigned char* pixels;
        int w, h;
        // Builds the atlas pixels, because NewFrame needs the font texture to exist.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        // One frame to learn the cell size, then panes exactly rows × cols.
        auto probe = term::Terminal::blank();
        frame_with({probe.get()}, {gui::Rect{0, 0, 400, 300}});
        // Sizes each pane from the measured cell size so its grid comes out at exactly rows ×
        // cols. With an 8-pixel cell width and 200 columns, the width is 16 + 1600 + 1 = 1617.
        float pw = 16 + cols * probe->cell_size.width + 1, ph = 12 + rows * probe->cell_size.height + 1;
        std::string bytes = rainbow ? rainbow_screen(rows, cols) : agent_screen(rows, cols);
        for (int i = 0; i < count; ++i) {
            terms_.push_back(term::Terminal::demo(bytes));
            // Lays the panes out three per row with 8-pixel gaps; pane 4 lands in column 1, row 1.
            float x = float(i % 3) * (pw + 8), y = float(i / 3) * (ph + 8);
            rects_.push_back({x, y, x + pw, y + ph});
        }
        // This first frame resizes each terminal to its rect; the check below stops the run if the
        // grid is not the one asked for.
        frame();
        if (terms_[0]->rows != rows || terms_[0]->cols != cols) std::abort();
        for (auto& t : terms_) t->lock_screen()->feed(bytes);  // once more at the final size
    }
    ~Panes() { ImGui::DestroyContext(ctx_); }

    void frame() {
        std::vector<term::Terminal*> ts;
        for (auto& t : terms_) ts.push_back(t.get());
        frame_with(ts, rects_);
    }
    // Sums the vertices over every draw list of the last rendered frame.
    size_t vertices() const {
        size_t n = 0;
        ImDrawData* dd = ImGui::GetDrawData();
        for (int i = 0; i < dd->CmdListsCount; ++i) n += size_t(dd->CmdLists[i]->VtxBuffer.Size);
        return n;
    }

private:
    void frame_with(const std::vector<term::Terminal*>& ts, const std::vector<gui::Rect>& rects) {
        // Makes this pane set's context current before the frame starts.
        ImGui::SetCurrentContext(ctx_);
        ImGui::NewFrame();
        gui::FrameInput input;
        for (size_t i = 0; i < ts.size(); ++i) {
            std::string id = "pane" + std::to_string(i);
            gui::begin_panel(id.c_str(), rects[i], theme_.bg);
            ts[i]->show_with_id(input, rects[i], theme_, false, i == 0, "term" + std::to_string(i), kFontSize);
            gui::end_panel();
        }
        ImGui::Render();
    }

    ImGuiContext* ctx_;
    theme::Theme theme_ = theme::Theme::of(theme::ThemeName::Dark);
    std::vector<std::unique_ptr<term::Terminal>> terms_;
    std::vector<gui::Rect> rects_;
};

void BM_DrawPanes(benchmark::State& state) {
    // The benchmark arguments are columns, rows, pane count, and a nonzero value for the rainbow
    // screen.
    int cols = int(state.range(0)), rows = int(state.range(1)), count = int(state.range(2));
    bool rainbow = state.range(3) != 0;
    Panes panes(rows, cols, count, rainbow);
    // Only the frames are timed; the context, fonts and terminals are set up before the loop.
    for (auto _ : state) panes.frame();
    state.counters["vertices"] = double(panes.vertices());
    state.SetLabel(std::to_string(count) + " × " + std::to_string(cols) + "×" + std::to_string(rows) +
                   (rainbow ? " every cell its own colours" : " agent-like"));
}

BENCHMARK(BM_DrawPanes)
    ->Args({200, 50, 1, 0})
    ->Args({200, 50, 9, 0})
    ->Args({250, 70, 1, 0})
    ->Args({250, 70, 9, 0})
    ->Args({250, 70, 1, 1})
    ->Args({250, 70, 9, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
