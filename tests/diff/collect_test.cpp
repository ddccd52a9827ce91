// Collecting changes from real git repositories in temporary folders.
#include "diff/collect.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "diff/describe.h"
#include "diff/git_repo.h"
#include "support/unrunnable.h"

namespace diff {
namespace {

using diff_testing::describe_head;
using diff_testing::describe_rows;
using diff_testing::GitRepo;
using Rows = std::vector<std::string>;

// The text collect gives when the folder is not in a git repository or when no git program can be
// found; several tests compare against it.
const char* const kNotGit = "This project is not a git project, so there are no changes to compare.";

// Builds one line per number from `from` to `to`, both included, each ending in a newline; for
// example lines(1, 3) is "l1\nl2\nl3\n", and from > to gives an empty string.
std::string lines(int from, int to, const std::string& prefix = "l") {
    std::string s;
    for (int i = from; i <= to; ++i) s += prefix + std::to_string(i) + "\n";
    return s;
}

// One describe_head text per file, in the order collect gave them, so a whole file list and its
// order are checked with a single EXPECT.
std::vector<std::string> heads(const Loaded& loaded) {
    std::vector<std::string> out;
    for (const auto& f : loaded.files) out.push_back(describe_head(f));
    return out;
}

// Matches on the file's current path, not its old path, so a renamed file is found by its new
// name; gives nullptr when no file matches.
const FileDiff* find(const Loaded& loaded, const std::string& path) {
    for (const auto& f : loaded.files)
        if (f.path == path) return &f;
    return nullptr;
}

// The plain folder sits in a temporary home and is not inside a repository, so both modes must
// give kNotGit, no files and a zero signature.
TEST(Collect, AFolderOutsideAnyRepositoryOrWithoutGitIsNotAGitProject) {
    testing_support::TempHome home;
    auto plain = home.root() / "plain";
    std::filesystem::create_directories(plain);
    for (Mode mode : {Mode::Uncommitted, Mode::Branch}) {
        Loaded loaded = collect(plain.string(), mode);
        EXPECT_EQ(loaded.message, kNotGit);
        EXPECT_TRUE(loaded.files.empty());
        EXPECT_EQ(loaded.signature, 0u);
    }
    // A folder that is gone is said to be gone, not to be outside git.
    const std::string missing = (home.root() / "missing").string();
    // A folder that does not exist gets its own message naming the folder, in either mode.
    for (Mode mode : {Mode::Uncommitted, Mode::Branch})
        EXPECT_EQ(collect(missing, mode).message,
                  "The project folder " + missing + " is missing: it was moved, renamed or deleted.");

    // The git program points at a path that does not exist: collect in a real repository then says
    // the project is not a git project, while git() itself reports git as not installed.
    GitOptions no_git;
    no_git.program = (home.root() / "no-such-git").string();
    GitRepo repo;
    EXPECT_EQ(collect(repo.folder(), Mode::Uncommitted, no_git).message, kNotGit);
    GitResult run = git(repo.folder(), {"status"}, no_git);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.error, "git is not installed on this computer.");
}

// The git on the PATH is there and can't be run: a repository is not said to be outside git, nor
// git to be missing, which the person has; the window says what is wrong with it.
TEST(Collect, AGitThatCannotRunIsSaidToBeOne) {
    GitRepo repo;
    repo.write("a.txt", "a\n");
    repo.commit_all();
    const std::filesystem::path bin = repo.home().root() / "bin";
    // PATH is saved so it can be restored after each try with the unrunnable git.
    const std::string path = std::getenv("PATH");
    for (testing_support::Unrunnable way : testing_support::kUnrunnable) {
        SCOPED_TRACE(testing_support::name_of(way));
        // put_unrunnable writes a "git" into bin that fails in the given way and returns the
        // reason to show; an empty reason means that way counts as git being absent.
        const std::string why = testing_support::put_unrunnable(bin, "git", way);
        // PATH holds only bin, so the lookup finds the broken git and nothing else; it is restored
        // right after the two calls so no later code runs with the broken one.
        setenv("PATH", bin.c_str(), 1);
        const GitResult run = git(repo.folder(), {"status"});
        const Loaded loaded = collect(repo.folder(), Mode::Uncommitted);
        setenv("PATH", path.c_str(), 1);
        EXPECT_FALSE(run.ok);
        // no_git is set exactly when the way counts as absent; otherwise the error carries the
        // reason.
        EXPECT_EQ(run.no_git, why.empty());
        EXPECT_EQ(run.error, why.empty() ? "git is not installed on this computer." : "git can't be run: " + why + ".");
        // collect passes git's own error through, except when git is absent, where it says the
        // folder is not a git project.
        EXPECT_EQ(loaded.message, why.empty() ? kNotGit : run.error);
        EXPECT_TRUE(loaded.files.empty());
    }
}

// Sets up one of each kind of change against the last commit: an edit, a deletion, a staged
// rename, a mode change, a binary edit, a staged empty file, untracked files and an ignored one.
TEST(Collect, UncommittedWorkAgainstTheLastCommit) {
    GitRepo repo;
    repo.write("edit.txt", lines(1, 20));
    repo.write("gone.txt", "a\nb\n");
    repo.write("moved-before.txt", lines(1, 5, "same"));
    repo.write("run.sh", "echo hi\n");
    // The length 3 is given because the literal holds NUL bytes that would end a plain C string.
    repo.write("img.bin", std::string("\0\1\2", 3));
    repo.commit_all();

    repo.write("edit.txt", lines(1, 9) + "changed\n" + lines(11, 20));
    std::filesystem::remove(repo.dir() / "gone.txt");
    // git mv stages the rename, so it shows as R with both names rather than a D and a ?.
    repo.git("mv moved-before.txt moved-after.txt");
    std::filesystem::permissions(repo.dir() / "run.sh", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    repo.write("img.bin", std::string("\0\3\4", 3));
    repo.write("staged-empty.txt", "");
    repo.git("add staged-empty.txt");
    // Without a trailing newline the last line still counts, so this untracked file has two added
    // lines.
    repo.write("zz-untracked.txt", "one\ntwo");
    // .gitignore is itself untracked and listed, while ignored.log matches it and must not appear.
    repo.write("ignored.log", "x\n");
    repo.write(".gitignore", "*.log\n");

    Loaded loaded = collect(repo.folder(), Mode::Uncommitted);
    ASSERT_FALSE(loaded.message) << *loaded.message;
    EXPECT_FALSE(loaded.main);
    EXPECT_NE(loaded.signature, 0u);
    // The expected list is sorted by path, with the untracked files placed among the tracked ones.
    EXPECT_EQ(heads(loaded), (Rows{"? .gitignore +1 -0", "M edit.txt +1 -1", "D gone.txt +0 -2",
                                   "M img.bin +0 -0 binary", "R moved-before.txt -> moved-after.txt +0 -0",
                                   "M run.sh +0 -0", "A staged-empty.txt +0 -0", "? zz-untracked.txt +2 -0"}));
    EXPECT_EQ(describe_rows(*find(loaded, "edit.txt")),
              (Rows{"gap d0 @1 x6", " 7,7:l7", " 8,8:l8", " 9,9:l9", "-10,10:l10", "+11,10:changed", " 11,11:l11",
                    " 12,12:l12", " 13,13:l13", "gap d0 @14 x7"}));
    // A deleted file has no trailing gap, since nothing of it is left on disk.
    EXPECT_EQ(describe_rows(*find(loaded, "gone.txt")), (Rows{"-1,1:a", "-2,1:b"}));
    EXPECT_TRUE(find(loaded, "moved-after.txt")->rows.empty());
    EXPECT_TRUE(find(loaded, "img.bin")->rows.empty());
    EXPECT_TRUE(find(loaded, "staged-empty.txt")->rows.empty());
    // Untracked files get an old number of 0 on every row. This differs from added files read from
    // git's diff, which count from one, as in the next test.
    EXPECT_EQ(describe_rows(*find(loaded, "zz-untracked.txt")), (Rows{"+0,1:one", "+0,2:two"}));
}

// Without any commit there is no HEAD, yet staged and loose files must still be listed as added
// and untracked.
TEST(Collect, ARepositoryWithoutCommitsComparesWithTheEmptyTree) {
    GitRepo repo;
    repo.write("staged.txt", "a\nb\n");
    repo.git("add staged.txt");
    repo.write("loose.txt", "c\n");
    Loaded loaded = collect(repo.folder(), Mode::Uncommitted);
    ASSERT_FALSE(loaded.message) << *loaded.message;
    EXPECT_EQ(heads(loaded), (Rows{"? loose.txt +1 -0", "A staged.txt +2 -0"}));
    // The added file's rest is the file itself: nothing trails its hunk.
    EXPECT_EQ(describe_rows(loaded.files[1]), (Rows{"+1,1:a", "+1,2:b"}));
}

TEST(Collect, BranchAgainstALocalMaster) {
    GitRepo repo;
    // The repository's default branch is main, so master is made by hand here for branch mode to
    // find.
    repo.git("checkout -q -b master");
    repo.write("base.txt", lines(1, 10));
    repo.commit_all("base");
    repo.git("checkout -q -b feature");
    repo.write("feature.txt", "f\n");
    repo.commit_all("feature");
    repo.git("checkout -q master");
    // master gains a commit after feature branched off, which branch mode must leave out.
    repo.write("later-on-master.txt", "m\n");
    repo.commit_all("master moves on");
    repo.git("checkout -q feature");
    repo.write("base.txt", lines(1, 9) + "work\n");

    Loaded branch = collect(repo.folder(), Mode::Branch);
    ASSERT_FALSE(branch.message) << *branch.message;
    // main names the branch that was compared with.
    EXPECT_EQ(branch.main, "master");
    // Since the branch left master: its commit and the work not committed, not master's later work.
    EXPECT_EQ(heads(branch), (Rows{"M base.txt +1 -1", "A feature.txt +1 -0"}));

    // Uncommitted mode shows only the edit not yet committed, and names no main branch.
    Loaded uncommitted = collect(repo.folder(), Mode::Uncommitted);
    EXPECT_EQ(heads(uncommitted), (Rows{"M base.txt +1 -1"}));
    EXPECT_FALSE(uncommitted.main);
}

TEST(Collect, BranchAgainstTheRemotesMainBranch) {
    // There is no local main in the clone: only the fetched origin/main, with origin's HEAD set to
    // it, and main is still reported as "main".
    GitRepo upstream("upstream");
    upstream.write("a.txt", "a\n");
    upstream.commit_all();
    GitRepo clone;
    // The temporary path is quoted because it is pasted into a shell line.
    clone.git("remote add origin " + diff_testing::sh_quote(upstream.folder()));
    clone.git("fetch -q origin");
    clone.git("remote set-head origin main");
    clone.git("checkout -q -b topic origin/main");
    clone.write("b.txt", "b\n");
    clone.commit_all();
    Loaded loaded = collect(clone.folder(), Mode::Branch);
    ASSERT_FALSE(loaded.message) << *loaded.message;
    EXPECT_EQ(loaded.main, "main");
    EXPECT_EQ(heads(loaded), (Rows{"A b.txt +1 -0"}));
}

TEST(Collect, BranchModeFailures) {
    GitRepo repo;
    // The only branch is "work", so no main branch exists and the load fails with no signature.
    repo.git("checkout -q -b work");
    repo.write("a.txt", "a\n");
    repo.commit_all();
    Loaded no_main = collect(repo.folder(), Mode::Branch);
    EXPECT_EQ(no_main.message, "No main branch was found to compare with.");
    EXPECT_FALSE(no_main.main);
    EXPECT_EQ(no_main.signature, 0u);

    repo.git("checkout -q --orphan main");
    // Emptying the index makes the orphan commit hold only other.txt, with no history shared with
    // work; -f then forces the switch back.
    repo.git("rm -rq --cached .");
    repo.write("other.txt", "o\n");
    repo.git("add other.txt");
    repo.git("commit -q -m unrelated");
    repo.git("checkout -q -f work");
    Loaded unrelated = collect(repo.folder(), Mode::Branch);
    EXPECT_EQ(unrelated.message, "This branch has no history in common with main.");
    // The main branch is still named, even though the load failed.
    EXPECT_EQ(unrelated.main, "main");
    EXPECT_TRUE(unrelated.files.empty());
}

// The names cover characters git quotes in its output (space, quote, backslash, newline, tab,
// bytes above 127), plus names that could be read as an option, a revision or a path side.
TEST(Collect, StrangeNamesRoundTrip) {
    GitRepo repo;
    const std::vector<std::string> names = {
        "with space.txt", "quote\"d.txt", "back\\slash.txt",       "new\nline.txt", "tab\there.txt",
        "-leading-dash",  "caf\xe9.txt",  "\xc3\xa9t\xc3\xa9.txt", "HEAD",          "x b",
    };
    for (const auto& name : names) repo.write(name, lines(1, 20));
    repo.commit_all();
    for (const auto& name : names) {
        repo.write(name, lines(1, 9) + "changed\n" + lines(11, 20));
        // Each name also gets an untracked twin, so quoting is checked both in diff output and in
        // the untracked listing.
        repo.write("new " + name, "n\n");
    }
    Loaded loaded = collect(repo.folder(), Mode::Uncommitted);
    ASSERT_FALSE(loaded.message) << *loaded.message;
    // Each name must give exactly one tracked and one untracked file, so none was split or merged
    // by bad unquoting.
    ASSERT_EQ(loaded.files.size(), 2 * names.size());
    for (const auto& name : names) {
        const FileDiff* tracked = find(loaded, name);
        ASSERT_TRUE(tracked) << name;
        EXPECT_EQ(tracked->status, 'M');
        // The trailing gap is only there when the file was found on disk by its name.
        ASSERT_FALSE(tracked->rows.empty());
        EXPECT_EQ(describe_rows(*tracked).back(), "gap d0 @14 x7") << name;
        const FileDiff* untracked = find(loaded, "new " + name);
        ASSERT_TRUE(untracked) << name;
        EXPECT_EQ(describe_rows(*untracked), Rows{"+0,1:n"}) << name;
    }
}

// Each untracked file here would hang or flood a naive reader: a FIFO, links to it, to an endless
// device and to nothing, files at and one byte over the byte cap, NULs early and just past the
// probe window, and one line more than the row limit.
TEST(Collect, UntrackedFilesThatAreOddOrLargeNeverHangOrFlood) {
    GitRepo repo;
    repo.write("tracked.txt", "t\n");
    repo.commit_all();
    ASSERT_EQ(mkfifo((repo.dir() / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(repo.dir() / "pipe", repo.dir() / "to-pipe");
    std::filesystem::create_symlink("/dev/zero", repo.dir() / "to-zero");
    std::filesystem::create_symlink(repo.dir() / "nowhere", repo.dir() / "dangling");
    // exact is kMaxUntrackedBytes of 'a' with no newline, so it is one line kept with its row;
    // over, one byte longer, is marked too_large with no counts.
    repo.write("exact", std::string(kMaxUntrackedBytes, 'a'));
    repo.write("over", std::string(kMaxUntrackedBytes + 1, 'a'));
    repo.write("binary", "text\n" + std::string(1, '\0') + "more\n");
    // The NUL lies beyond the first kBinaryProbeBytes, so this file is still read as text, as one
    // line.
    repo.write("late-zero", std::string(kBinaryProbeBytes, 'a') + std::string(1, '\0'));
    repo.write("empty", "");
    // kMaxRows + 1 newlines make kMaxRows + 1 lines; the expected "+40001" keeps the count while
    // the rows are dropped as too_large.
    repo.write("many-lines", std::string(kMaxRows + 1, '\n'));

    Loaded loaded = collect(repo.folder(), Mode::Uncommitted);
    ASSERT_FALSE(loaded.message) << *loaded.message;
    EXPECT_EQ(heads(loaded), (Rows{"? binary +0 -0 binary", "? dangling +0 -0", "? empty +0 -0", "? exact +1 -0",
                                   "? late-zero +1 -0", "? many-lines +40001 -0 too_large", "? over +0 -0 too_large",
                                   "? to-pipe +0 -0", "? to-zero +0 -0"}));
    EXPECT_EQ(find(loaded, "exact")->rows.size(), 1u);
    // Only exact and late-zero may have rows; the binary, oversized, empty and non-regular ones
    // show none.
    for (const auto& f : loaded.files)
        if (f.path != "exact" && f.path != "late-zero") {
            EXPECT_TRUE(f.rows.empty()) << f.path;
        }
}

TEST(Collect, AtMostThreeHundredUntrackedFilesInGitsOrder) {
    GitRepo repo;
    // 301 untracked files, one more than the limit of 300.
    for (int i = 0; i < 301; ++i) {
        char name[16];
        // Zero padding makes name order match number order, so the first 300 in git's order are
        // u000 to u299.
        std::snprintf(name, sizeof name, "u%03d", i);
        repo.write(name, "x\n");
    }
    Loaded loaded = collect(repo.folder(), Mode::Uncommitted);
    ASSERT_EQ(loaded.files.size(), 300u);
    EXPECT_EQ(loaded.files.front().path, "u000");
    EXPECT_EQ(loaded.files.back().path, "u299");
}

// The project is sub/, below the repository top. Untracked files are listed only inside it, with
// paths relative to sub/, while tracked changes anywhere are listed with paths from the top.
TEST(Collect, AProjectBelowTheRepositoryTop) {
    GitRepo repo;
    repo.write("other/far.txt", lines(1, 20));
    repo.write("sub/near.txt", lines(1, 20));
    repo.commit_all();
    repo.write("other/far.txt", "changed\n" + lines(2, 20));
    repo.write("other/loose.txt", "x\n");
    repo.write("sub/inner/loose.txt", "y\n");
    std::string project = (repo.dir() / "sub").string();

    Loaded loaded = collect(project, Mode::Uncommitted);
    ASSERT_FALSE(loaded.message) << *loaded.message;
    EXPECT_EQ(heads(loaded), (Rows{"? inner/loose.txt +1 -0", "M other/far.txt +1 -1"}));
    const FileDiff& far = loaded.files[1];
    EXPECT_EQ(describe_rows(far).back(), "gap d0 @5 x16");
    // working_path turns each listed path back into a file on disk, from the top for tracked
    // changes and from the project for untracked ones.
    EXPECT_EQ(working_path(project, loaded, far), repo.dir() / "other/far.txt");
    EXPECT_EQ(working_path(project, loaded, loaded.files[0]), repo.dir() / "sub/inner/loose.txt");
}

// The signature stays the same across loads of an unchanged tree and moves when an untracked
// file's time or a tracked file's content changes.
TEST(Collect, TheSignatureFollowsWhatTheLoadSaw) {
    GitRepo repo;
    repo.write("a.txt", "a\n");
    repo.commit_all();
    repo.write("a.txt", "b\n");
    auto loose = repo.write("loose.txt", "x\n");
    std::uint64_t first = collect(repo.folder(), Mode::Uncommitted).signature;
    EXPECT_EQ(collect(repo.folder(), Mode::Uncommitted).signature, first);

    // Five seconds forward keeps the new time distinct even where file times are coarse.
    auto later = std::filesystem::last_write_time(loose) + std::chrono::seconds(5);
    std::filesystem::last_write_time(loose, later);
    std::uint64_t touched = collect(repo.folder(), Mode::Uncommitted).signature;
    EXPECT_NE(touched, first);

    repo.write("a.txt", "c\n");
    EXPECT_NE(collect(repo.folder(), Mode::Uncommitted).signature, touched);
}

}  // namespace
}  // namespace diff
