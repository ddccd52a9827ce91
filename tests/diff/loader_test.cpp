// The loader thread and the slot the window takes results from.
#include "diff/loader.h"

#include <gtest/gtest.h>

#include <atomic>

#include "diff/git_repo.h"
#include "support/eventually.h"

namespace diff {
namespace {

using diff_testing::GitRepo;
using testing_support::eventually;

// Builds a result carrying only the folder and mode, enough to tell results in a slot apart.
LoadResult result_for(std::string folder, Mode mode) {
    LoadResult r;
    r.folder = std::move(folder);
    r.mode = mode;
    return r;
}

// A second put replaces the first, take empties the slot, and clear discards a result not yet
// taken.
TEST(ResultSlot, HoldsTheNewestResultUntilTaken) {
    ResultSlot slot;
    EXPECT_FALSE(slot.take());
    slot.put(result_for("/a", Mode::Uncommitted));
    slot.put(result_for("/b", Mode::Branch));
    auto taken = slot.take();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->folder, "/b");
    EXPECT_EQ(taken->mode, Mode::Branch);
    EXPECT_FALSE(slot.take());
    slot.put(result_for("/c", Mode::Uncommitted));
    slot.clear();
    EXPECT_FALSE(slot.take());
}

TEST(Loader, LeavesTheResultInTheSlotAndWakesTheWindow) {
    GitRepo repo;
    repo.write("a.txt", "a\n");
    repo.commit_all();
    repo.write("a.txt", "b\n");
    auto slot = std::make_shared<ResultSlot>();
    // The stale result already in the slot must be replaced by the load's result.
    slot->put(result_for("stale", Mode::Uncommitted));
    auto woken = std::make_shared<std::atomic<int>>(0);
    start_load(repo.folder(), Mode::Branch, slot, [woken] { ++*woken; });
    // eventually polls until the wake callback has run once, since start_load returns before the
    // load ends.
    ASSERT_TRUE(eventually([&] { return woken->load() == 1; }));
    auto taken = slot->take();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->folder, repo.folder());
    EXPECT_EQ(taken->mode, Mode::Branch);
    // In branch mode on main itself, main is "main" from the repository's default branch, and the
    // uncommitted edit to a.txt is listed.
    EXPECT_EQ(taken->loaded.main, "main");
    ASSERT_EQ(taken->loaded.files.size(), 1u);
    EXPECT_EQ(taken->loaded.files[0].path, "a.txt");
}

TEST(Loader, AFailureIsAResultToo) {
    testing_support::TempHome home;
    ResultSlot slot;
    bool woken = false;
    // load_into has called the wake callback by the time it returns, so woken is checked straight
    // after.
    load_into(home.root().string(), Mode::Uncommitted, slot, [&] { woken = true; });
    EXPECT_TRUE(woken);
    auto taken = slot.take();
    ASSERT_TRUE(taken);
    // The temporary home's root is not a repository, so the result carries a message instead of
    // being left out.
    EXPECT_TRUE(taken->loaded.message);
}

}  // namespace
}  // namespace diff
