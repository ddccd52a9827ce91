// What looking for the file a message went to costs the program, beside what not looking costs:
// the answer watch following the tab's own conversation in a project folder of many older ones,
// with 0, 1 or 10 searches open there. The figure is the process's CPU time (the watch's thread
// does all the work; the benchmark's own thread sleeps), shown per iteration and as the share of
// a core ("core") over the run. Run by hand:
//   build/bench/bench_answers_search --benchmark_filter=Quiet
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "answers/listing.h"
#include "answers/watch.h"
#include "context/context.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kProject = "/bench/project";
const std::string kOwn = "d39ed4df-c920-43a3-be31-0b607c9551f0";    // the tab's own conversation
const std::string kOther = "4f0927b4-0305-4378-aea8-2ec8d13b388e";  // another claude in the project

std::uint64_t now_ms() {
    using namespace std::chrono;
    return std::uint64_t(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

std::string stamp(std::uint64_t ms) {
    const std::time_t seconds = std::time_t(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, int(ms % 1000));
    return text;
}

std::string message(const std::string& text, std::uint64_t ms) {
    return R"({"parentUuid":null,"isSidechain":false,"type":"user","message":{"role":"user","content":")" + text +
           R"("},"timestamp":")" + stamp(ms) + R"(","cwd":"/bench/project","version":"2.1.347"})" + "\n";
}

std::string answer(std::uint64_t ms) {
    return R"({"parentUuid":"a","isSidechain":false,"type":"assistant","message":{"role":"assistant","content":[{"type":"text","text":"Working on it, one step after another."}]},"timestamp":")" +
           stamp(ms) + R"("})" + "\n";
}

std::string clear(std::uint64_t ms) {
    return R"({"type":"mode","mode":"normal"})"
           "\n"
           R"({"parentUuid":null,"isSidechain":false,"type":"user","message":{"role":"user","content":"<local-command-caveat>The command below was run directly.</local-command-caveat>"},"isMeta":true,"timestamp":")" +
           stamp(ms) +
           R"("})"
           "\n"
           R"({"parentUuid":"b","isSidechain":false,"type":"user","message":{"role":"user","content":"<command-name>/clear</command-name>\n<command-message>clear</command-message>\n<command-args></command-args>"},"timestamp":")" +
           stamp(ms) + R"("})" + "\n";
}

std::string uuid(int n) {
    char text[64];
    std::snprintf(text, sizeof text, "0b6f4b8e-5a2c-4c1e-9d7f-%012d", n);
    return text;
}

void set_mtime(const fs::path& file, std::time_t seconds, int flags = 0) {
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    utimensat(AT_FDCWD, file.c_str(), times, flags);
}

// A HOME of its own, with the project's sessions folder.
struct Home {
    fs::path root;
    fs::path dir;
    Home() {
        std::string templ = (fs::temp_directory_path() / "quillmesh-bench-XXXXXX").string();
        root = mkdtemp(templ.data());
        setenv("HOME", root.c_str(), 1);
        dir = *context::sessions_dir(kProject);
        fs::create_directories(dir);
    }
    ~Home() { fs::remove_all(root); }
    fs::path file(const std::string& id) const { return dir / (id + ".jsonl"); }
};

// Conversations of days ago, a few lines each.
void older_conversations(const Home& home, int count) {
    const std::uint64_t long_ago = now_ms() - 3 * 86'400'000ull;
    std::string lines;
    for (int i = 0; i < 6; ++i) lines += message("an older task", long_ago) + answer(long_ago);
    for (int i = 0; i < count; ++i) {
        const fs::path file = home.file(uuid(i));
        std::ofstream(file) << lines;
        set_mtime(file, std::time_t(long_ago / 1000));
    }
}

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(usage.ru_utime) + s(usage.ru_stime);
}

// The share of a core the process took from construction to report().
struct CoreShare {
    double cpu = cpu_seconds();
    Clock::time_point wall = Clock::now();
    void report(benchmark::State& state) const {
        const double spent = cpu_seconds() - cpu;
        const double took = std::chrono::duration<double>(Clock::now() - wall).count();
        state.counters["core"] = spent / took;
    }
};

std::vector<answers::Search> searches(int count) {
    std::vector<answers::Search> out;
    const std::uint64_t sent = now_ms();
    for (int i = 0; i < count; ++i)
        out.push_back(answers::Search{answers::Agent::Claude, kProject, "a message no file records " + std::to_string(i),
                                      sent, {kOwn}});
    return out;
}

// 5,000 older conversations in the folder, and another claude in the project writing a line
// every 20 ms; the argument: searches open.
void BM_ALineEvery20ms(benchmark::State& state) {
    Home home;
    older_conversations(home, 5'000);
    std::ofstream(home.file(kOwn)) << message("hello", now_ms()) << answer(now_ms());
    std::ofstream(home.file(kOther)) << message("hello", now_ms());
    answers::Watch watch([] {});
    watch.follow({answers::Source{answers::Agent::Claude, kProject, kOwn}});
    watch.search(searches(int(state.range(0))));
    // The first listing and reads are behind it.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::ofstream other(home.file(kOther), std::ios::app);
    CoreShare share;
    for (auto _ : state) {
        other << answer(now_ms()) << std::flush;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    share.report(state);
}
BENCHMARK(BM_ALineEvery20ms)
    ->ArgName("searches")
    ->Arg(0)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(500)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// 10,000 conversations and nothing written: what looking costs while the agent is still.
void BM_Quiet(benchmark::State& state) {
    Home home;
    older_conversations(home, 10'000);
    std::ofstream(home.file(kOwn)) << message("hello", now_ms()) << answer(now_ms());
    answers::Watch watch([] {});
    watch.follow({answers::Source{answers::Agent::Claude, kProject, kOwn}});
    watch.search(searches(int(state.range(0))));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    CoreShare share;
    for (auto _ : state) std::this_thread::sleep_for(std::chrono::seconds(1));
    share.report(state);
}
BENCHMARK(BM_Quiet)
    ->ArgName("searches")
    ->Arg(0)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(10)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The safety net's look at a folder of 10,000 conversations, none changed: what each full pass
// costs the watch's thread.
void BM_ListWhole(benchmark::State& state) {
    Home home;
    older_conversations(home, 10'000);
    answers::Listing listing(home.dir);
    listing.list_all(nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(listing.list_all(nullptr));
}
BENCHMARK(BM_ListWhole)->Unit(benchmark::kMillisecond);

// A folder of 10,000 entries made to hurt, all stamped an hour ahead so that every search takes
// each for a file written since its message: FIFOs, links (to a 2 GB sparse file, to a device,
// to a folder, to nowhere), the sparse file itself, small conversations. Each iteration: /clear
// (a new file that begins with it), then a message recorded there: the time until each is found.
void BM_HostileClearThenMessage(benchmark::State& state) {
    Home home;
    const std::time_t ahead = std::time_t(now_ms() / 1000 + 3600);
    const fs::path sparse = home.file(uuid(0));
    {
        std::ofstream(sparse) << "";
        fs::resize_file(sparse, 2ull << 30);
        set_mtime(sparse, ahead);
    }
    int n = 1;
    for (; n < 1'000; ++n) mkfifo(home.file(uuid(n)).c_str(), 0600);
    for (; n < 4'000; ++n) {
        const fs::path link = home.file(uuid(n));
        const int kind = n % 4;
        fs::create_symlink(kind == 0 ? sparse : kind == 1 ? fs::path("/dev/zero") : kind == 2 ? home.root : home.root / "none",
                           link);
    }
    const std::uint64_t long_ago = now_ms() - 86'400'000;
    for (; n < 10'000; ++n) {
        const fs::path file = home.file(uuid(n));
        std::ofstream(file) << message("an older task", long_ago) << answer(long_ago);
        set_mtime(file, ahead);
    }
    std::ofstream(home.file(kOwn)) << message("hello", now_ms()) << answer(now_ms());

    std::mutex mutex;
    std::condition_variable told;
    answers::Watch watch([&] {
        { std::lock_guard lock(mutex); }
        told.notify_all();
    });
    auto wait_for = [&](const answers::Search& search, const std::string& id) {
        std::unique_lock lock(mutex);
        return told.wait_for(lock, std::chrono::minutes(5), [&] { return watch.found(search) == id; });
    };
    watch.follow({answers::Source{answers::Agent::Claude, kProject, kOwn}});
    double clear_s = 0, message_s = 0;
    int round = 0;
    for (auto _ : state) {
        const std::string id = uuid(100'000 + round);
        const std::string text = "carry on with the task, round " + std::to_string(round++);
        const std::uint64_t sent = now_ms();
        const answers::Search by_clear{answers::Agent::Claude, kProject, "/clear", sent, {kOwn}};
        const auto start = Clock::now();
        watch.search({by_clear});
        std::ofstream(home.file(id)) << clear(sent + 20);
        if (!wait_for(by_clear, id)) state.SkipWithError("/clear not found");
        const auto cleared = Clock::now();
        const std::uint64_t later = now_ms();
        const answers::Search by_message{answers::Agent::Claude, kProject, text, later, {kOwn}};
        watch.search({by_message});
        std::ofstream(home.file(id), std::ios::app) << message(text, later + 30);
        if (!wait_for(by_message, id)) state.SkipWithError("the message not found");
        clear_s += std::chrono::duration<double>(cleared - start).count();
        message_s += std::chrono::duration<double>(Clock::now() - cleared).count();
        watch.search({});
        // The next round's /clear comes later than this one's, by more than the clocks' slack.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(2'100));
        state.ResumeTiming();
    }
    state.counters["clear_found_s"] = clear_s / double(state.iterations());
    state.counters["message_found_s"] = message_s / double(state.iterations());
}
BENCHMARK(BM_HostileClearThenMessage)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
