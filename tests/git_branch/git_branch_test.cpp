#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "git_branch/git_branch.h"
#include "process/shell_quote.h"
#include "support/run_command.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using testing_support::TempHome;
using testing_support::write_file;

namespace {

// Runs git in `repo` with a neutral configuration; returns its trimmed output.
std::string git(const fs::path& repo, const std::string& args) {
    std::string command = "GIT_CONFIG_NOSYSTEM=1 git -C " + app::shell_quote(repo.string()) +
                          " -c user.name=t -c user.email=t@example.com -c init.defaultBranch=main " + args + " 2>&1";
    auto [exit_code, out] = testing_support::run_command(command);
    EXPECT_EQ(exit_code, 0) << command << "\n" << out;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

fs::path repository(const TempHome& home) {
    const fs::path repo = home.root() / "repo";
    fs::create_directories(repo);
    git(repo, "init -q");
    write_file(repo / "a.txt", "a\n");
    git(repo, "add a.txt");
    git(repo, "commit -q -m first");
    return repo;
}

}  // namespace

TEST(GitBranch, FollowsARealRepositoryThroughCheckouts) {
    TempHome home;
    const fs::path repo = repository(home);
    EXPECT_EQ(git_branch::read(repo), "main");
    git(repo, "checkout -q -b feature/login");
    EXPECT_EQ(git_branch::read(repo), "feature/login");
    git(repo, "checkout -q --detach");
    const std::string short_commit = git(repo, "rev-parse --short=7 HEAD");
    ASSERT_EQ(short_commit.size(), 7u);
    EXPECT_EQ(git_branch::read(repo), short_commit);
    EXPECT_EQ(git_branch::read(repo / "sub"), std::nullopt);  // HEAD is read in the folder itself
    EXPECT_EQ(git_branch::read(home.root() / "not-a-repo"), std::nullopt);
}

TEST(GitBranch, WorktreesFollowTheirGitdirFile) {
    TempHome home;
    const fs::path repo = repository(home);
    const fs::path tree = home.root() / "tree";
    git(repo, "worktree add -q -b side " + app::shell_quote(tree.string()));
    ASSERT_TRUE(fs::is_regular_file(tree / ".git"));
    EXPECT_EQ(git_branch::read(tree), "side");
    EXPECT_EQ(git_branch::read(repo), "main");

    // A relative gitdir is taken from the folder holding the ".git" file.
    const fs::path moved = home.root() / "rel";
    fs::create_directories(moved);
    write_file(moved / ".git", "gitdir: ../repo/.git\n");
    EXPECT_EQ(git_branch::read(moved), "main");
}

TEST(GitBranch, HeadFileContents) {
    TempHome home;
    const fs::path folder = home.root() / "p";
    struct Case {
        std::string head;
        std::optional<std::string> branch;
    } cases[] = {
        {"ref: refs/heads/main\n", "main"},
        {"  ref: refs/heads/release/2.0  \r\n", "release/2.0"},
        {"ref: refs/heads/\n", ""},
        {"0123456789abcdef0123456789abcdef01234567\n", "0123456"},
        {std::string(64, 'a'), "aaaaaaa"},
        {"ref: refs/remotes/origin/main\n", std::nullopt},
        {"ref: refs/heads/x\x1b]0;title\x07\n", std::nullopt},
        {"0123456789ABCDEF0123456789abcdef01234567\n", std::nullopt},
        {"deadbee\n", std::nullopt},
        {"", std::nullopt},
        {"ref: refs/heads/" + std::string(5000, 'b'), std::nullopt},
    };
    for (const auto& c : cases) {
        write_file(folder / ".git" / "HEAD", c.head);
        EXPECT_EQ(git_branch::read(folder), c.branch) << c.head.substr(0, 60);
    }
}

TEST(GitBranch, OddFilesNeverBlock) {
    TempHome home;
    const fs::path fifo_head = home.root() / "fifo";
    fs::create_directories(fifo_head / ".git");
    ASSERT_EQ(mkfifo((fifo_head / ".git" / "HEAD").c_str(), 0600), 0);
    EXPECT_EQ(git_branch::read(fifo_head), std::nullopt);

    const fs::path fifo_dot_git = home.root() / "fifo2";
    fs::create_directories(fifo_dot_git);
    ASSERT_EQ(mkfifo((fifo_dot_git / ".git").c_str(), 0600), 0);
    EXPECT_EQ(git_branch::read(fifo_dot_git), std::nullopt);

    const fs::path zero = home.root() / "zero";
    fs::create_directories(zero / ".git");
    fs::create_symlink("/dev/zero", zero / ".git" / "HEAD");
    EXPECT_EQ(git_branch::read(zero), std::nullopt);

    const fs::path pointing = home.root() / "pointing";
    fs::create_directories(pointing);
    write_file(pointing / ".git", "gitdir: /dev/zero\n");
    EXPECT_EQ(git_branch::read(pointing), std::nullopt);
}
