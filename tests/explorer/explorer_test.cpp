#include "explorer/explorer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "explorer/finder.h"
#include "explorer/folder_watch.h"
#include "gui/repaint.h"
#include "support/eventually.h"
#include "support/manual_clock.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::eventually;
using testing_support::ManualClock;
using testing_support::TempHome;
using testing_support::write_file;

namespace explorer {
namespace {

std::vector<std::string> names(const std::vector<Entry>& entries) {
    std::vector<std::string> out;
    for (const Entry& e : entries) out.push_back(e.name);
    return out;
}

bool idle(const Explorer& ex) {
    std::lock_guard lock(ex.indexing->mutex);
    return !ex.indexing->value;
}

std::optional<std::vector<std::string>> indexed(const Explorer& ex, const fs::path& root) {
    std::lock_guard lock(ex.index->mutex);
    if (!ex.index->value || !same_folder(ex.index->value->root, root.string())) return std::nullopt;
    return ex.index->value->files;
}

TEST(ExplorerList, FoldersFirstThenNamesIgnoringCaseInReadOrderForTies) {
    std::vector<Entry> entries = {
        {"alpha.txt", "", false}, {"Zeta", "", true},           {"C.txt", "", false},
        {"b.txt", "", false},     {"README", "", false},        {"readme", "", false},
        {"_x", "", false},        {"\u00C9t\u00E9", "", false}, {"apps", "", true},
    };
    sort_entries(entries);
    EXPECT_EQ(names(entries), (std::vector<std::string>{"apps", "Zeta", "_x", "alpha.txt", "b.txt", "C.txt", "README",
                                                        "readme", "\u00C9t\u00E9"}));
}

TEST(ExplorerList, ReadsAFolderWithLinksAndStrangeNames) {
    TempHome home;
    const fs::path dir = home.root() / "p";
    write_file(dir / "sub" / "x", "x");
    write_file(dir / "caf\xE9", "c");
    write_file(dir / "new\nline", "n");
    write_file(dir / ".DS_Store", "skip");
    fs::create_directories(dir / ".git");
    fs::create_directory_symlink(dir / "sub", dir / "link");
    fs::create_symlink(dir / "missing", dir / "broken");

    auto entries = read_folder(dir.string());
    ASSERT_EQ(names(entries), (std::vector<std::string>{"link", "sub", "broken", "caf\uFFFD", "new\nline"}));
    EXPECT_TRUE(entries[0].is_dir);
    EXPECT_FALSE(entries[2].is_dir);
    EXPECT_EQ(entries[3].path, (dir / "caf\xE9").string());
    EXPECT_TRUE(fs::exists(entries[3].path));
    EXPECT_TRUE(read_folder((home.root() / "nowhere").string()).empty());
}

// The tree's folders on a thread, with the repaint on the test's clock: read again every 3 s while
// shown, by the repaint's own wake-up; a frame only for a listing that changed; nothing once hidden.
struct Watched : ::testing::Test {
    TempHome home;
    const fs::path dir = home.root() / "p";
    ManualClock clock;
    std::shared_ptr<gui::Repaint> repaint = std::make_shared<gui::Repaint>([this] { return clock.instant; });
    std::shared_ptr<FolderWatch> watch = std::make_shared<FolderWatch>();
    static constexpr auto kNone = gui::Repaint::Clock::time_point::max();

    Watched() {
        write_file(dir / "a", "a");
        repaint->set_refresh(gui::Repaint::Clock::duration::zero());
    }
    // A frame that shows the folder (or none): what it shows of it.
    std::optional<std::vector<std::string>> frame(bool shown = true) {
        repaint->frame_started();
        watch->begin_frame();
        const std::vector<Entry>* entries = shown ? watch->entries(dir.string()) : nullptr;
        std::optional<std::vector<std::string>> out;
        if (entries) out = names(*entries);
        watch->end_frame(clock, repaint);
        return out;
    }
    // The loop at the repaint's next wake-up, without a frame; then the read it started is done.
    void wake_up() {
        ASSERT_NE(repaint->next_wake(), kNone);
        clock.instant = std::max(clock.instant, repaint->next_wake());
        repaint->wake_taken();
        ASSERT_TRUE(eventually([&] { return !watch->reading(); }));
    }
    bool frame_asked() const { return repaint->next_frame() <= clock.instant; }
};

TEST_F(Watched, ReadsAgainEvery3SecondsAndDrawsOnlyAChange) {
    EXPECT_EQ(frame(), std::nullopt);  // read on a thread, which asks for the frame that shows it
    ASSERT_TRUE(eventually([&] { return !watch->reading(); }));
    ASSERT_TRUE(frame_asked());
    EXPECT_EQ(frame(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(repaint->next_wake(), clock.instant + 3s);

    // Nothing changed: the wake-up reads, and no frame follows.
    wake_up();
    EXPECT_FALSE(frame_asked());
    EXPECT_EQ(repaint->next_wake(), clock.instant + 3s);

    write_file(dir / "b", "b");
    clock.advance(2999ms);
    EXPECT_EQ(frame(), (std::vector<std::string>{"a"}));  // a frame within the 3 s reads nothing
    EXPECT_FALSE(watch->reading());
    wake_up();
    ASSERT_TRUE(frame_asked());
    EXPECT_EQ(frame(), (std::vector<std::string>{"a", "b"}));

    // The reload button: read at once.
    write_file(dir / "c", "c");
    watch->read_again();
    frame();
    ASSERT_TRUE(eventually([&] { return !watch->reading(); }));
    EXPECT_EQ(frame(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(Watched, AFrameThatNoLongerShowsTheFolderEndsTheWakeUps) {
    frame();
    ASSERT_TRUE(eventually([&] { return !watch->reading(); }));
    ASSERT_NE(repaint->next_wake(), kNone);
    frame(false);
    EXPECT_EQ(repaint->next_wake(), kNone);
    write_file(dir / "b", "b");
    clock.advance(10s);
    EXPECT_FALSE(watch->reading());
    // Shown again: read at once.
    EXPECT_EQ(frame(), (std::vector<std::string>{"a"}));
    ASSERT_TRUE(eventually([&] { return !watch->reading(); }));
    EXPECT_EQ(frame(), (std::vector<std::string>{"a", "b"}));
}

TEST(FileIndex, BuildsInTheBackgroundAndTurnsStaleAfter20Seconds) {
    TempHome home;
    const fs::path root = home.root() / "p";
    write_file(root / "a.txt", "a");
    ManualClock clock;
    Explorer ex;
    ex.clock = &clock;

    ex.ensure_index(root.string(), nullptr);
    ASSERT_TRUE(eventually([&] { return idle(ex); }));
    EXPECT_EQ(indexed(ex, root), (std::vector<std::string>{"a.txt"}));

    write_file(root / "b.txt", "b");
    clock.advance(20s);
    ex.ensure_index(root.string(), nullptr);
    EXPECT_TRUE(idle(ex)) << "exactly 20 s is still fresh";
    EXPECT_EQ(indexed(ex, root), (std::vector<std::string>{"a.txt"}));

    clock.advance(1ms);
    ex.ensure_index(root.string() + "/", nullptr);
    ASSERT_TRUE(eventually([&] { return idle(ex); }));
    EXPECT_EQ(indexed(ex, root), (std::vector<std::string>{"a.txt", "b.txt"}));

    // The reload button makes the next use build again.
    write_file(root / "c.txt", "c");
    ex.read_again();
    ex.ensure_index(root.string(), nullptr);
    ASSERT_TRUE(eventually([&] { return idle(ex); }));
    EXPECT_EQ(indexed(ex, root)->size(), 3u);
}

// Its clock reads only on the thread that made it: the panel's own.
class PanelThreadClock final : public app::Clock {
public:
    explicit PanelThreadClock(std::atomic<bool>& read_elsewhere) : read_elsewhere_(read_elsewhere) {}
    std::uint64_t now_ms() const override { return check(), inner_.now_ms(); }
    app::Instant now() const override { return check(), inner_.now(); }

private:
    void check() const {
        if (std::this_thread::get_id() != owner_) read_elsewhere_ = true;
    }
    std::atomic<bool>& read_elsewhere_;
    std::thread::id owner_ = std::this_thread::get_id();
    ManualClock inner_;
};

// A project closed while its files are listed: the listing goes on without the panel, whose clock
// went with it.
TEST(FileIndex, TheBuildOutlivesThePanelAndReadsNothingOfIt) {
    TempHome home;
    const fs::path root = home.root() / "p";
    write_file(root / "a.txt", "a");
    std::atomic<bool> read_elsewhere = false;
    Explorer left;  // holds what the panel shared with the build, nothing else
    {
        PanelThreadClock clock(read_elsewhere);
        Explorer ex;
        ex.clock = &clock;
        ex.ensure_index(root.string(), nullptr);
        left.index = ex.index;
        left.indexing = ex.indexing;
    }
    ASSERT_TRUE(eventually([&] { return idle(left); }));
    EXPECT_FALSE(read_elsewhere);
    EXPECT_EQ(indexed(left, root), (std::vector<std::string>{"a.txt"}));
}

TEST(FileIndex, OneBuildAtATime) {
    TempHome home;
    const fs::path root = home.root() / "p";
    write_file(root / "a.txt", "a");
    Explorer ex;
    ex.indexing->value = true;  // as if a build were running
    ex.ensure_index(root.string(), nullptr);
    EXPECT_FALSE(ex.index->value);
    ex.indexing->value = false;
}

// A git that waits for the test to let it answer (its list tagged as -t tags it), so a build can
// be caught while it runs.
fs::path slow_git(const fs::path& bin, const fs::path& gate) {
    write_file(bin / "git",
               "#!/bin/sh\n"
               "i=0\n"
               "while [ ! -e '" +
                   gate.string() +
                   "' ] && [ $i -lt 2000 ]; do sleep 0.01; i=$((i+1)); done\n"
                   "printf 'H from-git.txt\\0'\n");
    fs::permissions(bin / "git", fs::perms(0755));
    return bin;
}

TEST(FileIndex, TheUiNeverWaitsAndAProjectSwitchBuildsAgainAfterwards) {
    TempHome home;
    const fs::path first = home.root() / "first", second = home.root() / "second", gate = home.root() / "gate";
    fs::create_directories(first);
    fs::create_directories(second);
    const fs::path bin = slow_git(home.root() / "bin", gate);
    const char* old_path = std::getenv("PATH");
    std::string saved = old_path ? old_path : "";
    setenv("PATH", (bin.string() + ":" + saved).c_str(), 1);

    auto repaint = std::make_shared<gui::Repaint>();
    Explorer ex;
    ex.query = "from";
    ex.ensure_index(first.string(), repaint);
    EXPECT_FALSE(idle(ex));
    EXPECT_TRUE(ex.search(first.string()).reading);
    // Switched project while the first build runs: nothing new starts yet.
    ex.ensure_index(second.string(), repaint);
    write_file(gate, "");
    ASSERT_TRUE(eventually([&] { return idle(ex); }));
    EXPECT_TRUE(ex.search(second.string()).reading);
    EXPECT_EQ(ex.search(first.string()).hits.size(), 1u);
    ex.ensure_index(second.string(), repaint);
    ASSERT_TRUE(eventually([&] { return idle(ex); }));
    auto found = ex.search(second.string());
    ASSERT_EQ(found.hits.size(), 1u);
    EXPECT_EQ(found.hits[0].path, "from-git.txt");
    setenv("PATH", saved.c_str(), 1);
}

}  // namespace
}  // namespace explorer
