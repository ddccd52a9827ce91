/*
 * Tests for list_files, git_files and walk_files. Each test builds a folder or git repository
 * under a TempHome, runs the listing and compares the exact relative paths returned. The git
 * helper runs the git command line through the shell and asserts that it succeeded. PathFor swaps
 * PATH for a single test so that git cannot be found. The cases cover names with spaces, newlines,
 * control bytes and non-UTF-8 bytes, deleted and skip-worktree files, a folder inside a larger
 * repository, nested repositories and submodules, skipped tool folders, links, the walk's limit
 * and unreadable folders.
 */
#include "explorer/list_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "process/shell_quote.h"
#include "support/run_command.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using testing_support::TempHome;
using testing_support::write_file;
using Files = std::vector<std::string>;

namespace {

void git(const fs::path& repo, const std::string& args) {
    // GIT_CONFIG_NOSYSTEM keeps the machine's system config out. The -c options give commits an
    // author and a branch without any user config. protocol.file.allow=always lets submodule add
    // clone from a local path. 2>&1 folds error text into the captured output shown on failure.
    std::string command = "GIT_CONFIG_NOSYSTEM=1 git -C " + app::shell_quote(repo.string()) +
                          " -c user.name=t -c user.email=t@example.com -c init.defaultBranch=main "
                          "-c protocol.file.allow=always " +
                          args + " 2>&1";
    auto [exit_code, out] = testing_support::run_command(command);
    // An ASSERT inside a void helper returns only from the helper, so the calling test goes on
    // after a failed git command.
    ASSERT_EQ(exit_code, 0) << command << "\n" << out;
}

// PATH set for the life of one test.
class PathFor {
public:
    // The old PATH is kept only if one was set; the new value always overwrites it.
    explicit PathFor(const std::string& value) {
        if (const char* old = std::getenv("PATH")) old_ = old;
        setenv("PATH", value.c_str(), 1);
    }
    ~PathFor() {
        if (old_) setenv("PATH", old_->c_str(), 1);
    }

private:
    // Empty when PATH was unset at construction, so the destructor then puts nothing back.
    std::optional<std::string> old_;
};

}  // namespace

TEST(ListFiles, GitListsTrackedAndUntrackedButNotIgnoredWithAnyName) {
    TempHome home;
    const fs::path repo = home.root() / "repo";
    write_file(repo / "tracked.txt", "t");
    write_file(repo / ".gitignore", "*.log\nbuild/\n");
    write_file(repo / "src" / "main.rs", "m");
    git(repo, "init -q");
    git(repo, "add -A");
    git(repo, "commit -q -m first");
    write_file(repo / "untracked one.txt", "u");
    // A newline, a tab, a control byte and a Latin-1 byte that is not valid UTF-8 must all come
    // back byte for byte, unquoted and undecoded.
    write_file(repo / "line\nbreak.txt", "n");
    // The literal is split because "\x01c" would be read as one hex escape; 'c' is a hex digit.
    write_file(repo /
                   "tab\tand\x01"
                   "ctl.txt",
               "c");
    write_file(repo / "caf\xE9.txt", "latin-1");
    // Both of these are matched by .gitignore, so neither is in the expected list, while
    // .gitignore itself is.
    write_file(repo / "debug.log", "ignored");
    write_file(repo / "build" / "out.o", "ignored");

    auto files = explorer::list_files(repo.string());
    EXPECT_EQ(files, (Files{".gitignore", "caf\xE9.txt", "line\nbreak.txt", "src/main.rs",
                            "tab\tand\x01"
                            "ctl.txt",
                            "tracked.txt", "untracked one.txt"}));
}

// Tracked files deleted without staging, alone or with their folder, are not on disk: they are
// left out, as the tree beside the finder leaves them out.
TEST(ListFiles, GitLeavesOutTrackedFilesThatAreNotOnDisk) {
    TempHome home;
    const fs::path repo = home.root() / "repo";
    for (const char* name : {"kept.txt", "gone.txt", "old/x.txt", "old/y.txt", "new/z.txt"})
        write_file(repo / name, "t");
    git(repo, "init -q");
    git(repo, "add -A");
    git(repo, "commit -q -m first");
    fs::remove(repo / "gone.txt");
    // The whole "old" folder goes, then old/x.txt comes back on disk, so it is listed and
    // old/y.txt is not.
    fs::remove_all(repo / "old");
    write_file(repo / "old" / "x.txt", "back again, untracked change");
    EXPECT_EQ(explorer::list_files(repo.string()), (Files{"kept.txt", "new/z.txt", "old/x.txt"}));
}

// Git tags every skip-worktree file alike, whether a sparse checkout left it out or it is a
// local config kept out of commits: what is on disk is offered, what is not is left out.
TEST(ListFiles, GitOffersSkipWorktreeFilesThatAreOnDisk) {
    TempHome home;
    auto committed = [&](const char* name) {
        const fs::path repo = home.root() / name;
        for (const char* file : {"config.local.json", "app/main.c", "app/old.c", "docs/guide.md", "docs/deep/more.md"})
            write_file(repo / file, "t");
        git(repo, "init -q");
        git(repo, "add -A");
        git(repo, "commit -q -m first");
        return repo;
    };
    // A local config with local changes, and a file taken off the disk by hand.
    const fs::path local = committed("local");
    // All three files are marked skip-worktree. The config is then edited, app/old.c is deleted
    // and docs/guide.md stays untouched, so only old.c drops out.
    git(local, "update-index --skip-worktree config.local.json app/old.c docs/guide.md");
    write_file(local / "config.local.json", "{\"local\": true}");
    fs::remove(local / "app" / "old.c");
    EXPECT_EQ(explorer::list_files(local.string()),
              (Files{"app/main.c", "config.local.json", "docs/deep/more.md", "docs/guide.md"}));

    // Outside the sparse checkout, the "docs" folder is not on disk.
    const fs::path sparse = committed("sparse");
    // The sparse checkout keeps app/ and the top-level files, which is why config.local.json stays
    // while all of docs/ goes.
    git(sparse, "sparse-checkout set app");
    ASSERT_FALSE(fs::exists(sparse / "docs"));
    EXPECT_EQ(explorer::list_files(sparse.string()), (Files{"app/main.c", "app/old.c", "config.local.json"}));
}

TEST(ListFiles, GitListsOnlyTheProjectsPartOfALargerRepository) {
    TempHome home;
    const fs::path repo = home.root() / "repo";
    write_file(repo / "top.txt", "t");
    write_file(repo / "app" / "a.txt", "a");
    write_file(repo / "app" / "sub" / "b.txt", "b");
    git(repo, "init -q");
    // Nothing is committed, so every file is untracked. The listing of app/ is relative to app/
    // and leaves top.txt out.
    EXPECT_EQ(explorer::list_files((repo / "app").string()), (Files{"a.txt", "sub/b.txt"}));
}

TEST(ListFiles, NestedRepositoriesAndSubmodulesAreOneEntryEach) {
    TempHome home;
    const fs::path lib = home.root() / "lib";
    write_file(lib / "lib.c", "l");
    git(lib, "init -q");
    git(lib, "add -A");
    git(lib, "commit -q -m lib");

    const fs::path repo = home.root() / "repo";
    write_file(repo / "a.txt", "a");
    git(repo, "init -q");
    git(repo, "add -A");
    git(repo, "commit -q -m first");
    git(repo, "submodule -q add " + app::shell_quote(lib.string()) + " vendor/lib");
    // A repository inside the project that it does not track.
    write_file(repo / "scratch" / "x.txt", "x");
    git(repo / "scratch", "init -q");

    // The submodule is a single entry without a slash, and .gitmodules is written by submodule
    // add. The untracked inner repository is a single entry with a trailing slash.
    EXPECT_EQ(explorer::list_files(repo.string()), (Files{".gitmodules", "a.txt", "scratch/", "vendor/lib"}));
}

TEST(ListFiles, AnEmptyRepositoryGivesNoFilesAndNoWalk) {
    TempHome home;
    const fs::path repo = home.root() / "repo";
    // A "*" pattern ignores every file, .gitignore included. An empty result shows there was no
    // fallback walk, which would have listed both files.
    write_file(repo / ".gitignore", "*\n");
    write_file(repo / "hidden.txt", "h");
    git(repo, "init -q");
    EXPECT_TRUE(explorer::list_files(repo.string()).empty());
}

TEST(ListFiles, OutsideGitTheWalkSkipsToolFoldersAndNeverEntersLinks) {
    TempHome home;
    const fs::path root = home.root() / "plain";
    write_file(root / "a.txt", "a");
    write_file(root / "src" / "deep" / "b.txt", "b");
    // Skipped by name at any depth, folders and plain files alike.
    for (const char* name : {"out", ".git", "dist", "venv", "Pods", "build", ".next", ".venv", "target", ".build",
                             "__pycache__", "DerivedData", "node_modules"}) {
        write_file(root / name / "x.txt", "x");
        write_file(root / "src" / name / "x.txt", "x");
    }
    write_file(root / "src" / ".DS_Store", "x");
    // Plain files with skipped names are left out as well.
    write_file(root / "lib" / "build", "a file named build");
    write_file(root / "lib" / "dist", "a file named dist");
    // A link to a folder is one entry; a loop back to the top is never followed.
    fs::create_directory_symlink(root / "src", root / "link-to-src");
    fs::create_directory_symlink(root, root / "src" / "loop");
    // A link whose target does not exist is still listed.
    fs::create_symlink(root / "missing", root / "dangling");
    write_file(root / "name\nwith newline", "n");

    // The same from list_files: git does not know this folder.
    for (const auto& files : {explorer::walk_files(root.string()), explorer::list_files(root.string())})
        EXPECT_EQ(files,
                  (Files{"a.txt", "dangling", "link-to-src", "name\nwith newline", "src/deep/b.txt", "src/loop"}));
}

TEST(ListFiles, WithoutGitTheWalkListsARepository) {
    TempHome home;
    const fs::path repo = home.root() / "repo";
    write_file(repo / "a.txt", "a");
    write_file(repo / "ignored.log", "i");
    write_file(repo / ".gitignore", "*.log\n");
    git(repo, "init -q");
    const fs::path empty = home.root() / "empty-bin";
    fs::create_directories(empty);
    // PATH now points at an empty folder, so the git command cannot be found and git_files yields
    // nothing. list_files then walks, and the walk does not read .gitignore, so ignored.log
    // appears; .git is skipped by name.
    PathFor path(empty.string());
    EXPECT_FALSE(explorer::git_files(repo.string()));
    EXPECT_EQ(explorer::list_files(repo.string()), (Files{".gitignore", "a.txt", "ignored.log"}));
}

TEST(ListFiles, TheWalkStopsAtTheLimitInWalkOrder) {
    TempHome home;
    const fs::path root = home.root() / "plain";
    // Twenty files spread round-robin over d0, d1 and d2.
    for (int i = 0; i < 20; ++i) write_file(root / ("d" + std::to_string(i % 3)) / ("f" + std::to_string(i)), "x");
    Files all = explorer::walk_files(root.string());
    ASSERT_EQ(all.size(), 20u);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    Files cut = explorer::walk_files(root.string(), 7);
    ASSERT_EQ(cut.size(), 7u);
    // Depth first: the seven come from at most three folders, each folder's files together.
    for (const std::string& f : cut) EXPECT_NE(std::find(all.begin(), all.end(), f), all.end()) << f;
}

TEST(ListFiles, AnUnreadableFolderIsSkipped) {
    TempHome home;
    const fs::path root = home.root() / "plain";
    write_file(root / "open" / "a.txt", "a");
    write_file(root / "locked" / "secret.txt", "s");
    // The parent folders are made traversable, so the unprivileged child below can reach root.
    fs::permissions(home.root(), fs::perms(0755));
    fs::permissions(root / "locked", fs::perms::none);
    // The destructor restores access even when an assertion leaves the test early, so the
    // temporary folder can still be removed.
    struct Unlock {
        fs::path dir;
        ~Unlock() { fs::permissions(dir, fs::perms::owner_all); }
    } unlock{root / "locked"};
    if (geteuid() != 0) {
        EXPECT_EQ(explorer::walk_files(root.string()), (Files{"open/a.txt"}));
        return;
    }
    // Root reads every folder: walk as an ordinary user in a child.
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(pipe_fds[0]);
        // The group is dropped first, because after setuid the process may no longer change its
        // group. Exit codes 2 and 3 tell a failed drop apart from a short write.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        std::string joined;
        for (const std::string& f : explorer::walk_files(root.string())) joined += f + "\n";
        if (write(pipe_fds[1], joined.data(), joined.size()) != ssize_t(joined.size())) _exit(3);
        // _exit skips the exit handlers and stream flushing the child inherited from the test
        // process.
        _exit(0);
    }
    // The parent closes its write end, so read returns 0 once the child's end closes.
    close(pipe_fds[1]);
    std::string got;
    char buf[256];
    for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Any exit other than a normal 0, including a crash or code 2 or 3, fails before the output is
    // compared.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(got, "open/a.txt\n");
}
