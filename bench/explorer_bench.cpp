// The finder ranks the index on the UI thread when a keystroke changes the query (narrowing
// while it grows) and serves every other frame from the last ranking; the listing builds the
// index on a thread, and the folder tree reads open folders on the UI thread every 3 s.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "explorer/explorer.h"
#include "explorer/finder.h"
#include "explorer/list_files.h"

namespace fs = std::filesystem;

namespace {

// Paths shaped like a large project's: a few levels of folders, words joined by separators.
std::vector<std::string> generated_paths(std::size_t count) {
    static const char* const kWords[] = {"src",    "lib",    "app",    "components", "utils", "test",   "index",
                                         "main",   "server", "client", "model",      "view",  "config", "build_info",
                                         "router", "store",  "hooks",  "api",        "types", "assets", "styles"};
    static const char* const kExt[] = {".ts", ".tsx", ".rs", ".py", ".md", ".json", ".css", ".go"};
    std::mt19937 random(42);
    std::vector<std::string> paths;
    paths.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string p;
        int depth = 1 + int(random() % 5);
        for (int d = 0; d < depth; ++d) p += std::string(kWords[random() % 21]) + "/";
        p += std::string(kWords[random() % 21]) + "-" + std::to_string(i) + kExt[random() % 8];
        paths.push_back(std::move(p));
    }
    return paths;
}

// Where generated_tree puts its 20,000 files below `root`.
std::vector<fs::path> tree_files(const fs::path& root) {
    const std::vector<std::string> paths = generated_paths(20'000);
    std::vector<fs::path> files;
    files.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        files.push_back(root / ("d" + std::to_string(i % 400)) / fs::path(paths[i]).filename());
    return files;
}

const explorer::FileIndex& index_100k() {
    static const explorer::FileIndex index =
        explorer::FileIndex::make("/p", generated_paths(100'000), std::chrono::steady_clock::now());
    return index;
}

void BM_RankQuery(benchmark::State& state, const char* query) {
    const auto& index = index_100k();
    const auto words = explorer::query_words(query);
    std::size_t hits = 0;
    for (auto _ : state) {
        auto ranked = explorer::rank(words, index);
        hits = ranked.size();
        benchmark::DoNotOptimize(ranked);
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK_CAPTURE(BM_RankQuery, one_letter, "m")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RankQuery, word, "router")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RankQuery, scattered, "srvidx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RankQuery, two_words, "api store")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RankQuery, no_match, "qqq")->Unit(benchmark::kMillisecond);

// Typing a query letter by letter into the finder over 200,000 paths, as the UI thread does:
// the time per keystroke (its mean over the word; the first letter ranks the whole index).
void BM_FinderKeystroke(benchmark::State& state, const char* word) {
    explorer::Explorer ex;
    ex.index->value = explorer::FileIndex::make("/p", generated_paths(200'000), std::chrono::steady_clock::now());
    const std::string typed = word;
    std::size_t hits = 0;
    for (auto _ : state) {
        for (std::size_t n = 1; n <= typed.size(); ++n) {
            ex.query = typed.substr(0, n);
            hits = ex.search("/p").hits.size();
        }
        ex.query.clear();
        ex.search("/p");
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(typed.size()));
    state.counters["ms_per_key"] = benchmark::Counter(
        double(typed.size()) * 1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["hits"] = double(hits);
}
BENCHMARK_CAPTURE(BM_FinderKeystroke, router, "router")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FinderKeystroke, two_words, "api store")->Unit(benchmark::kMillisecond);

// The first letter alone: the keystroke that ranks the whole index.
void BM_FinderFirstKey(benchmark::State& state) {
    explorer::Explorer ex;
    ex.index->value = explorer::FileIndex::make("/p", generated_paths(200'000), std::chrono::steady_clock::now());
    for (auto _ : state) {
        ex.query = "s";
        benchmark::DoNotOptimize(ex.search("/p").hits.size());
        ex.query.clear();
        ex.search("/p");
    }
}
BENCHMARK(BM_FinderFirstKey)->Unit(benchmark::kMillisecond);

// A frame of an open finder whose query and index did not change.
void BM_FinderUnchangedFrame(benchmark::State& state) {
    explorer::Explorer ex;
    ex.index->value = explorer::FileIndex::make("/p", generated_paths(200'000), std::chrono::steady_clock::now());
    ex.query = "router";
    ex.search("/p");
    for (auto _ : state) benchmark::DoNotOptimize(ex.search("/p").hits.size());
}
BENCHMARK(BM_FinderUnchangedFrame);

// A new temporary folder holding 20,000 generated files in 400 folders.
fs::path generated_tree() {
    std::string templ = (fs::temp_directory_path() / "quillmesh-bench-XXXXXX").string();
    const fs::path root = mkdtemp(templ.data());
    for (const fs::path& file : tree_files(root)) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }
    return root;
}

// A generated tree outside git, with a wide folder of 10,000 entries besides.
struct Tree {
    fs::path root;
    Tree() {
        root = generated_tree();
        fs::create_directories(root / "wide");
        for (int i = 0; i < 10'000; ++i) std::ofstream(root / "wide" / ("f" + std::to_string(i))) << "x";
    }
    ~Tree() { fs::remove_all(root); }
};

const Tree& tree() {
    static Tree t;
    return t;
}

void BM_WalkTree(benchmark::State& state) {
    const std::string root = tree().root.string();
    for (auto _ : state) benchmark::DoNotOptimize(explorer::walk_files(root));
}
BENCHMARK(BM_WalkTree)->Unit(benchmark::kMillisecond);

void BM_IndexFromPaths(benchmark::State& state) {
    auto paths = generated_paths(100'000);
    for (auto _ : state) benchmark::DoNotOptimize(explorer::FileIndex::make("/p", paths, {}));
}
BENCHMARK(BM_IndexFromPaths)->Unit(benchmark::kMillisecond);

// A folder of 10,000 entries read as the tree's reading thread reads it.
void BM_ListWideFolder(benchmark::State& state) {
    const std::string wide = (tree().root / "wide").string();
    for (auto _ : state) benchmark::DoNotOptimize(explorer::read_folder(wide));
}
BENCHMARK(BM_ListWideFolder)->Unit(benchmark::kMillisecond);

// The same tree as a git repository with every file committed and 200 of them deleted since:
// the listing that builds the finder's index leaves the deleted ones out.
struct GitTree {
    fs::path root;
    GitTree() {
        root = generated_tree();
        const std::string git = "git -C '" + root.string() + "' -c user.name=b -c user.email=b@example.com ";
        if (std::system((git + "init -q && " + git + "add -A && " + git + "commit -qm all").c_str()) != 0) std::abort();
        const std::vector<fs::path> files = tree_files(root);
        for (std::size_t i = 0; i < 200; ++i) fs::remove(files[i]);
    }
    ~GitTree() { fs::remove_all(root); }
};

template <class Tree>
void BM_GitListing(benchmark::State& state) {
    static Tree tree;
    const std::string root = tree.root.string();
    std::size_t files = 0;
    for (auto _ : state) files = explorer::git_files(root)->size();
    state.counters["files"] = double(files);
}
BENCHMARK_TEMPLATE(BM_GitListing, GitTree)->Unit(benchmark::kMillisecond);

// The same tree with every file marked skip-worktree and half of its folders off the disk, as a
// sparse checkout leaves it: git does not look at those files, the listing does.
struct SparseGitTree : GitTree {
    SparseGitTree() {
        const std::string git = "git -C '" + root.string() + "' ";
        if (std::system((git + "ls-files -z | xargs -0 " + git + "update-index --skip-worktree").c_str()) != 0)
            std::abort();
        for (int d = 0; d < 400; d += 2) fs::remove_all(root / ("d" + std::to_string(d)));
    }
};

BENCHMARK_TEMPLATE(BM_GitListing, SparseGitTree)->Unit(benchmark::kMillisecond);

}  // namespace
