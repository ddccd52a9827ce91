// The background checker on real repositories: counts, fetches, and whose turn it is.
#include <gtest/gtest.h>

#include "git_sync/repos.h"

using namespace std::chrono_literals;
using git_sync_testing::Repos;

namespace {

struct Checker : ::testing::Test {
    Repos repos;
    git_sync::GitSync sync{repos.clock(), false};
    int repaints = 0;

    void watch(std::vector<std::string> folders) {
        sync.watch(folders, [this] { ++repaints; });
    }
    git_sync::GitState checked(const std::string& folder) {
        watch({folder});
        sync.check_now(folder);
        EXPECT_TRUE(sync.round());
        return sync.state(folder).value_or(git_sync::GitState{});
    }
};

}  // namespace

TEST_F(Checker, BehindAheadChangedAndClean) {
    const std::string here = repos.clone("here");
    git_sync::GitState clean = checked(here);
    EXPECT_TRUE(clean.is_repo && clean.linked);
    EXPECT_EQ(clean.describe(), "Matches GitHub\nChecked with GitHub at 09:05");

    repos.push_from_elsewhere("theirs.txt");
    repos.push_from_elsewhere("theirs2.txt");
    repos.commit(here, "mine.txt", "mine\n");
    repos.sh("touch " + git_sync_testing::sh_quote(here + "/loose.txt"));
    repos.advance(31s);
    git_sync::GitState diverged = checked(here);
    EXPECT_EQ(diverged.behind, 2u);
    EXPECT_EQ(diverged.ahead, 1u);
    EXPECT_EQ(diverged.changed, 1u);
    EXPECT_EQ(diverged.describe(),
              "GitHub has 2 updates this computer doesn't have \u00B7 1 change here not on GitHub yet \u00B7 1 file "
              "changed and not committed\nChecked with GitHub at 09:05");
}

TEST_F(Checker, FoldersThatAreNoRepositoryOrHaveNoUpstream) {
    std::filesystem::create_directories(repos.home.root() / "plain");
    EXPECT_EQ(checked((repos.home.root() / "plain").string()), git_sync::GitState{});
    EXPECT_EQ(checked((repos.home.root() / "missing").string()), git_sync::GitState{});

    const std::string local = (repos.home.root() / "local").string();
    repos.sh("git init -q " + git_sync_testing::sh_quote(local));
    repos.commit(local, "a", "a\n");
    repos.sh("touch " + git_sync_testing::sh_quote(local + "/b") + " " + git_sync_testing::sh_quote(local + "/c"));
    git_sync::GitState unlinked = checked(local);
    EXPECT_TRUE(unlinked.is_repo);
    EXPECT_FALSE(unlinked.linked);
    EXPECT_EQ(unlinked.describe(), "2 files changed and not committed");
}

TEST_F(Checker, FailedFetchKeepsCountsAndSaysWhen) {
    const std::string here = repos.clone("here");
    repos.push_from_elsewhere("theirs.txt");
    EXPECT_EQ(checked(here).behind, 1u);

    std::filesystem::rename(repos.origin, repos.home.root() / "moved.git");
    repos.clock_text = "14:30";
    repos.advance(40s);
    git_sync::GitState offline = checked(here);
    EXPECT_EQ(offline.behind, 1u);  // against the last fetched upstream
    EXPECT_EQ(offline.checked_at, "09:05");
    EXPECT_EQ(offline.failed_at, "14:30");
    EXPECT_EQ(offline.describe(), "GitHub has 1 update this computer doesn't have\nCould not reach GitHub at 14:30");

    std::filesystem::rename(repos.home.root() / "moved.git", repos.origin);
    repos.clock_text = "14:40";
    repos.advance(40s);
    git_sync::GitState back = checked(here);
    EXPECT_EQ(back.failed_at, std::nullopt);
    EXPECT_EQ(back.checked_at, "14:40");
}

TEST_F(Checker, TurnsFullThenLocalThenFullAgain) {
    const std::string a = repos.clone("a"), b = repos.clone("b");
    watch({a, b});
    repos.push_from_elsewhere("theirs.txt");

    // First checks are full, one folder a round, in sidebar order.
    ASSERT_TRUE(sync.round());
    EXPECT_TRUE(sync.state(a).has_value());
    EXPECT_FALSE(sync.state(b).has_value());
    ASSERT_TRUE(sync.round());
    EXPECT_EQ(sync.state(b)->behind, 1u);
    EXPECT_EQ(repaints, 2);
    EXPECT_FALSE(sync.round());

    // A local check 45 s on sees local work but fetches nothing.
    repos.push_from_elsewhere("more.txt");
    repos.commit(a, "mine.txt", "mine\n");
    repos.clock_text = "09:06";
    repos.advance(44s);
    EXPECT_FALSE(sync.round());
    repos.advance(1s);
    ASSERT_TRUE(sync.round());
    EXPECT_EQ(sync.state(a)->ahead, 1u);
    EXPECT_EQ(sync.state(a)->behind, 1u);
    EXPECT_EQ(sync.state(a)->checked_at, "09:05");
    ASSERT_TRUE(sync.round());
    EXPECT_FALSE(sync.round());
    const int before = repaints;
    repos.advance(45s);
    ASSERT_TRUE(sync.round());  // a again, nothing new
    EXPECT_EQ(repaints, before);

    // 300 s after the first full check, a full one again.
    repos.advance(300s - 90s);
    ASSERT_TRUE(sync.round());
    EXPECT_EQ(sync.state(a)->behind, 2u);
    EXPECT_EQ(sync.state(a)->checked_at, "09:06");
}

TEST_F(Checker, CheckNowGoesFirstUnlessFullyCheckedLately) {
    const std::string a = repos.clone("a"), b = repos.clone("b");
    watch({a, b});
    ASSERT_TRUE(sync.round());
    ASSERT_TRUE(sync.round());
    repos.push_from_elsewhere("theirs.txt");

    repos.advance(10s);
    sync.check_now(b);
    EXPECT_FALSE(sync.round());  // checked in full 10 s ago: ignored

    repos.advance(30s);
    sync.check_now(b);
    sync.check_now(b);
    ASSERT_TRUE(sync.round());
    EXPECT_EQ(sync.state(b)->behind, 1u);  // fetched
    EXPECT_EQ(sync.state(a)->behind, 0u);
    EXPECT_FALSE(sync.round());  // queued once

    // A folder no longer watched leaves the queue.
    repos.advance(45s);
    sync.check_now(a);
    watch({b});
    ASSERT_TRUE(sync.round());  // b's local turn
    EXPECT_EQ(sync.state(a)->behind, 0u);
    EXPECT_FALSE(sync.round());
}
