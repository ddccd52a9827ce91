// Font atlas build time for the default and the retro font sets (what a skin or font switch costs).
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "gui/fonts.h"
#include "main/fonts.h"

namespace {

void build_atlas(benchmark::State& state, bool retro) {
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    auto& fonts = gui::Fonts::of_current();
    // The sizes a frame typically asks for: interface text and its small and heading sizes, the terminal.
    const float ui[] = {10.5f, 13.0f, 16.0f};
    for (auto _ : state) {
        entry::load_fonts_for(ctx, retro, "Default", "Default");
        for (float s : ui) fonts.get(gui::Family::Proportional, s);
        fonts.get(gui::Family::Monospace, 13.0f);
        fonts.build();
        unsigned char* px;
        int w, h;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &w, &h);
        state.counters["atlas_w"] = w;
        state.counters["atlas_h"] = h;
    }
    ImGui::DestroyContext(ctx);
}

void BM_AtlasDefault(benchmark::State& state) { build_atlas(state, false); }
void BM_AtlasRetro(benchmark::State& state) { build_atlas(state, true); }

}  // namespace

BENCHMARK(BM_AtlasDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtlasRetro)->Unit(benchmark::kMillisecond);
