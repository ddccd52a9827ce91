// One frame of the chat view over a long conversation: 400 steps with Markdown answers, long
// requests and runs of tools (the most a transcript gives), at the pane's usual size.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "app/chat/chat_view.h"
#include "gui/fonts.h"
#include "main/fonts.h"

namespace {

// Each round pushes five steps (one task, three tools, one answer), so the loop stops after
// exactly 80 rounds, when the size reaches 400.
std::vector<subagents::Step> conversation() {
    std::vector<subagents::Step> s;
    const std::string answer =
        "## What changed\n\nThe overlay keeps **pointer events** on while closed, so `onClick` never fires.\n\n"
        "- Turn them off when the menu is closed\n- Add a test for the tap\n\n```ts\nconst open = useMenu();\n"
        "overlay.style.pointerEvents = open ? 'auto' : 'none';\n```\nThe build passes and the header tests run "
        "green on every screen size that the project checks, including the small phones.";
    for (int i = 0; s.size() < 400; ++i) {
        // The padding cycles every seven rounds through 200, 240, … 440 characters, so the
        // requests come in varied lengths.
        s.push_back({"task", "Please look at the header on small screens and fix the home button " +
                                 std::string(std::size_t(200 + i % 7 * 40), 'x')});
        for (int k = 0; k < 3; ++k) s.push_back({"tool", "Read src/components/Header" + std::to_string(k) + ".tsx"});
        s.push_back({"text", answer});
    }
    return s;
}

void BM_ChatViewFrame(benchmark::State& state) {
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // With no ini file, ImGui neither reads nor writes saved window settings, so each run starts
    // the same.
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1400, 900);
    io.DeltaTime = 1.0f / 60;
    // This lets meshes go past 65,536 vertices with 16-bit indices, which a long transcript in one
    // window can need.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    entry::load_fonts_for(ctx, false, "Default", "Default");
    auto& fonts = gui::Fonts::of_current();
    fonts.build();
    unsigned char* px;
    int w, h;
    // Building the atlas here is needed before the first NewFrame, which expects a built font
    // texture.
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    const std::vector<subagents::Step> steps = conversation();
    const theme::Theme t = theme::Theme::of(theme::ThemeName::Dark);
    auto frame = [&] {
        // When prepare_frame reports true, the atlas is fetched again so that it is built before
        // this frame begins.
        if (fonts.prepare_frame()) io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
        benchmark::DoNotOptimize(
            app::chat::chat_body({0, 0, 900, 860}, "transcript1", steps, t, std::nullopt, true, 1.0f));
        ImGui::End();
        ImGui::Render();
    };
    for (int i = 0; i < 3; ++i) frame();  // sizes baked
    for (auto _ : state) frame();
    ImGui::DestroyContext(ctx);
}

}  // namespace

BENCHMARK(BM_ChatViewFrame)->Unit(benchmark::kMicrosecond);
