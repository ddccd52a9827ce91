// Clones and pulls on real repositories, and the messages they leave.
#include <gtest/gtest.h>

#include "git_sync/repos.h"

using git_sync::RunResult;
using git_sync_testing::kAddress;
using git_sync_testing::Repos;
using git_sync_testing::results;

namespace {

// Expected text for a pull when this clone and GitHub both have commits the other lacks; the test
// below compares it whole, not by prefix.
const std::string kDiverged =
    "This computer and GitHub both have new commits, so it can't simply take GitHub's. Nothing was changed. Ask an agent "
    "to merge them.";

// Each test gets a fresh temporary home whose bare origin already holds one commit (README
// containing "one\n"). `repos` must stay declared before `sync`, because members start in
// declaration order and `sync` is built from `repos.clock()`.
struct Runs : ::testing::Test {
    Repos repos;
    git_sync::GitSync sync{repos.clock(), false};
};

}  // namespace

// The clone starts at the origin's single commit, then another clone pushes one more, so the first
// round must report exactly one commit behind.
TEST_F(Runs, PullTakesGitHubsCommitsAndQueuesAFullCheck) {
    const std::string here = repos.clone("here");
    repos.push_from_elsewhere("theirs.txt");
    sync.watch({here}, {});
    ASSERT_TRUE(sync.round());
    EXPECT_EQ(sync.state(here)->behind, 1u);

    sync.pull(here);
    sync.pull(here);  // dropped while the first one runs
    EXPECT_TRUE(sync.busy(here));
    // `results` waits for at least one result, so the exact one-element vector also proves the
    // second pull left no result of its own.
    EXPECT_EQ(results(sync, 1), (std::vector<RunResult>{{here, "Got the updates from GitHub", true}}));
    EXPECT_FALSE(sync.busy(here));
    EXPECT_TRUE(std::filesystem::exists(here + "/theirs.txt"));
    EXPECT_TRUE(sync.take_results().empty());

    ASSERT_TRUE(sync.round());  // checked again at once
    // Zero now, because the pull brought in the commit pushed from elsewhere.
    EXPECT_EQ(sync.state(here)->behind, 0u);
}

// Both clones are made before GitHub's README change. `diverged` then commits a file of its own.
// `dirty` edits README without committing, and GitHub's commit touches that same file.
TEST_F(Runs, PullRefusesDivergedAndOverwritingWork) {
    const std::string diverged = repos.clone("diverged"), dirty = repos.clone("dirty");
    repos.push_from_elsewhere("README", "changed on GitHub\n");
    repos.commit(diverged, "mine.txt", "mine\n");
    testing_support::write_file(dirty + "/README", "changed here\n");

    sync.pull(diverged);
    sync.pull(dirty);
    std::vector<RunResult> done = results(sync, 2);
    // The two runs finish in either order. Sorting by folder fixes it: "dirty" comes before
    // "diverged" because 'r' sorts before 'v'.
    std::sort(done.begin(), done.end(), [](auto& a, auto& b) { return a.folder < b.folder; });
    EXPECT_EQ(done, (std::vector<RunResult>{
                        {dirty,
                         "Files changed here would be overwritten by GitHub's version, so nothing was changed. Commit "
                         "or put those changes aside first.",
                         false},
                        {diverged, kDiverged, false},
                    }));
    // The refused pull left the uncommitted edit exactly as it was.
    EXPECT_EQ(testing_support::read_file(dirty + "/README"), "changed here\n");
}

TEST_F(Runs, CloneIntoANewFolder) {
    const std::string into = (repos.home.root() / "Projects/new/site").string();
    // The home's gitconfig rewrites `kAddress` to the bare origin through `insteadOf`, so the copy
    // gets the seed's README.
    sync.clone_into(kAddress, into);
    EXPECT_EQ(results(sync, 1), (std::vector<RunResult>{{into, "Copied from GitHub", true}}));
    EXPECT_EQ(testing_support::read_file(into + "/README"), "one\n");
}

// Four clones that must each fail for a different reason. `taken` already holds a file. Port 1 on
// the local host is contacted over https in one case and ssh in the other. The last address begins
// with "--".
TEST_F(Runs, CloneFailuresInPlainWords) {
    const std::string taken = (repos.home.root() / "taken").string();
    testing_support::write_file(taken + "/file", "x");
    const std::string nowhere = (repos.home.root() / "nowhere").string();
    const std::string refused = (repos.home.root() / "refused").string();
    const std::string evil = (repos.home.root() / "evil").string();

    sync.clone_into(kAddress, taken);
    sync.clone_into("https://127.0.0.1:1/demo/site.git", nowhere);
    sync.clone_into("ssh://git@127.0.0.1:1/demo/site.git", refused);
    sync.clone_into("--upload-pack=touch " + evil, evil);
    std::vector<RunResult> done = results(sync, 4);
    std::map<std::string, RunResult> by_folder;
    // Runs complete in any order, so results are looked up by folder.
    for (auto& r : done) by_folder[r.folder] = r;

    EXPECT_EQ(by_folder[taken].message, "A folder with that name already exists here, so nothing was copied.");
    // Only the start is fixed; the rest is git's own wording of the connection error.
    EXPECT_TRUE(
        by_folder[nowhere].message.starts_with("It didn't work, nothing was changed: fatal: unable to access "
                                               "'https://127.0.0.1:1/demo/site.git/'"))
        << by_folder[nowhere].message;
    EXPECT_EQ(by_folder[refused].message,
              "GitHub refused or could not be reached (sign-in needed?). Nothing was changed.");
    EXPECT_EQ(by_folder[evil].message, "That GitHub address can't be used, so nothing was copied.");
    for (auto& r : done) EXPECT_FALSE(r.ok);
    // No folder was left behind by a failed clone, and nothing created `evil` either.
    EXPECT_FALSE(std::filesystem::exists(evil));
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}
