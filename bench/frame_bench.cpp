// CPU time of one whole frame without a GPU: the main struct drawing 1, 4 or 9 panes in the grid,
// or 9 cards on the board, each a full 200 × 50 screen of coloured text from an agent that is working.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/quillmesh.h"
#include "gui/fonts.h"
#include "gui/input.h"
#include "main/fonts.h"
#include "term/terminal.h"

namespace {

// 50 rows of 200 characters, every word in another 24-bit colour.
std::string coloured_screen() {
    std::string s;
    for (int row = 0; row < 50; ++row) {
        for (int word = 0; word < 25; ++word) {
            int c = (row * 25 + word) * 37;
            s += "\x1b[38;2;" + std::to_string(80 + c % 170) + ";" + std::to_string(80 + (c / 7) % 170) + ";" +
                 std::to_string(80 + (c / 13) % 170) + "m";
            s += word % 3 ? "compile " : "tests:ok";
        }
        s += "\x1b[0m";
        if (row < 49) s += "\r\n";
    }
    return s;
}

// Frames of the panes in the grid, or on the board at `zoom` (live panes from 0.45, previews below).
void frames(benchmark::State& state, bool board, float zoom) {
    auto folder = std::filesystem::temp_directory_path() / "quillmesh-frame-bench";
    std::filesystem::create_directories(folder);
    setenv("QUILLMESH_DATA_DIR", (folder / "data").c_str(), 1);

    ImGuiContext* ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1440, 900);
    io.DeltaTime = 1.0f / 60.0f;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    gui::install_key_map(io);
    entry::load_fonts_for(ctx, false, "Default", "Default");
    gui::Fonts::of_current().build();
    unsigned char* pixels;
    int w, h;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);

    gui::CreationContext cc{ctx, nullptr, std::make_shared<gui::Repaint>()};
    app::Services services = app::Services::system();
    services.start_workers = nullptr;
    app::Quillmesh q(cc, std::nullopt, services);
    app::Project project = app::Project::for_folder(folder.string());
    project.grid = !board;
    project.canvas = board;
    project.board.zoom = zoom;
    const std::string screen = coloured_screen();
    for (int i = 0; i < state.range(0); ++i) {
        app::Tab tab;
        tab.id = q.next_id++;
        tab.title = "Agent " + std::to_string(i + 1);
        tab.compose = false;
        tab.terminal = term::Terminal::blank();
        tab.terminal->resize(50, 200, 1600, 800);
        if (auto model = tab.terminal->lock_screen()) model->feed(screen);
        tab.terminal->set_last_output_ms(q.now_ms() + 3'600'000);
        project.tabs.push_back(std::move(tab));
    }
    q.projects.push_back(std::move(project));
    q.active = 0;

    auto frame = [&] {
        if (gui::Fonts::of_current().prepare_frame()) io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        gui::FrameInput input;
        ImGui::NewFrame();
        q.ui(ctx, input);
        ImGui::Render();
    };
    for (int i = 0; i < 3; ++i) frame();  // sizes baked, theme applied
    for (auto _ : state) frame();
    state.counters["vertices"] = double(ImGui::GetDrawData()->TotalVtxCount);
    q.projects.clear();
    ImGui::DestroyContext(ctx);
}

void BM_Frame(benchmark::State& state) { frames(state, false, 0.75f); }
void BM_BoardFrame(benchmark::State& state) { frames(state, true, 0.75f); }
void BM_BoardPreviewFrame(benchmark::State& state) { frames(state, true, 0.4f); }

}  // namespace

BENCHMARK(BM_Frame)->Arg(1)->Arg(4)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardFrame)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardPreviewFrame)->Arg(9)->Unit(benchmark::kMillisecond);
