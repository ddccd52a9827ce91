// How long a save of a large state takes on the UI thread: 50 projects of 20 tabs each.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "app/quillmesh.h"
#include "app/save_file.h"

namespace {

std::unique_ptr<app::Quillmesh> large_state(gui::CreationContext& cc) {
    auto q = std::make_unique<app::Quillmesh>(cc, std::nullopt);
    for (int p = 0; p < 50; ++p) {
        app::Project project = app::Project::for_folder("/home/ada/projects/project-" + std::to_string(p));
        for (int t = 0; t < 20; ++t) {
            app::Tab tab;
            tab.id = q->next_id++;
            tab.title = "Claude " + std::to_string(t + 1);
            tab.session_id = "0b5a8f5e-1c2d-4e3f-8a9b-0c1d2e3f4a5b";
            tab.first_prompt = "Refactor the payment webhook and add retries with a backoff";
            project.board.cards.push_back({tab.id, t * 800.0f, t * 520.0f, 760.0f, 480.0f});
            project.tabs.push_back(std::move(tab));
        }
        q->projects.push_back(std::move(project));
    }
    return q;
}

struct DataFolder {
    std::filesystem::path dir;
    DataFolder() {
        std::string templ = (std::filesystem::temp_directory_path() / "quillmesh-bench-XXXXXX").string();
        dir = mkdtemp(templ.data());
        setenv("QUILLMESH_DATA_DIR", dir.c_str(), 1);
    }
    ~DataFolder() { std::filesystem::remove_all(dir); }
};

// What the UI thread spends: a copy of the records handed to the writer. Each round waits
// for the previous write outside the timing, so the disk never falls behind.
void BM_Save(benchmark::State& state) {
    DataFolder folder;
    gui::CreationContext cc{nullptr, nullptr, std::make_shared<gui::Repaint>()};
    auto q = large_state(cc);
    for (auto _ : state) {
        q->save();
        state.PauseTiming();
        q->wait_for_saves();
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(std::filesystem::file_size(folder.dir / "state.json"));
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

// The whole way to the disk: records, text, write, flush of the file and the folder, rename.
void BM_SaveToDisk(benchmark::State& state) {
    DataFolder folder;
    gui::CreationContext cc{nullptr, nullptr, std::make_shared<gui::Repaint>()};
    auto q = large_state(cc);
    for (auto _ : state) {
        q->save();
        q->wait_for_saves();
    }
}
BENCHMARK(BM_SaveToDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
