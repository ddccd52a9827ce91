// Running git: the limits, and git standing in for itself through small wrapper scripts.
#include "diff/git.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "diff/collect.h"
#include "diff/git_repo.h"

namespace diff {
namespace {

using diff_testing::GitRepo;

// A "git" that does `diff_action` for the diff step and is the real git for everything else.
GitOptions wrapped_git(const GitRepo& repo, const std::string& diff_action) {
    // The script checks each argument. If one is "diff", it runs the action; if the action does
    // not exit, it then execs the real git with the same arguments, as every other command does.
    auto script = repo.home().root() / "fake-git";
    testing_support::write_file(script, "#!/bin/sh\nfor a in \"$@\"; do [ \"$a\" = diff ] && { " + diff_action +
                                            "; }; done\nexec git \"$@\"\n");
    chmod(script.c_str(), 0755);
    GitOptions options;
    options.program = script.string();
    // 500 ms is short enough for the "sleep 30" case to end in a timeout.
    options.timeout_ms = 500;
    return options;
}

TEST(Git, FailuresAtTheDiffStepReachTheResult) {
    struct Case {
        const char* diff_action;
        const char* message;
    };
    // With output_cap 50000, a failure after 1000 bytes is still a failure and not "too large";
    // only the endless cat goes past the cap.
    const Case cases[] = {
        {"sleep 30", "Reading the changes took too long."},
        {"exit 1", "git could not read the changes."},
        {"head -c 1000 /dev/zero; exit 1", "git could not read the changes."},
        {"cat /dev/zero", "These changes are too large to show here."},
    };
    GitRepo repo;
    repo.write("a.txt", "a\n");
    repo.commit_all();
    repo.write("a.txt", "b\n");
    for (const auto& c : cases) {
        GitOptions options = wrapped_git(repo, c.diff_action);
        options.output_cap = 50000;
        auto start = std::chrono::steady_clock::now();
        Loaded loaded = collect(repo.folder(), Mode::Uncommitted, options);
        EXPECT_EQ(loaded.message, c.message) << c.diff_action;
        EXPECT_TRUE(loaded.files.empty());
        EXPECT_EQ(loaded.signature, 0u);
        // Under ten seconds, the sleeping fake git is not waited for to its end.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.diff_action;
    }
}

// Using the real output's length as the cap shows the limit is inclusive: equal is kept, one byte
// less fails as too large.
TEST(Git, AnOutputJustAtTheCapIsKept) {
    GitRepo repo;
    repo.write("a.txt", "a\n");
    repo.commit_all();
    repo.write("a.txt", "b\n");
    GitResult full = git(repo.folder(), {"diff", "HEAD", "--"});
    ASSERT_TRUE(full.ok);
    GitOptions options;
    options.output_cap = full.out.size();
    EXPECT_TRUE(git(repo.folder(), {"diff", "HEAD", "--"}, options).ok);
    options.output_cap = full.out.size() - 1;
    GitResult over = git(repo.folder(), {"diff", "HEAD", "--"}, options);
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error, "These changes are too large to show here.");
}

TEST(Git, MuchOnStandardErrorDoesNotStallAndIsNeverShown) {
    GitRepo repo;
    repo.write("a.txt", "a\n");
    repo.commit_all();
    repo.write("a.txt", "b\n");
    // The fake git writes 3 MB to standard error before the real diff runs; the long timeout
    // leaves room for that, so a stall would show as a timeout.
    GitOptions options = wrapped_git(repo, "head -c 3000000 /dev/zero | tr '\\\\0' e >&2");
    options.timeout_ms = 20000;
    Loaded loaded = collect(repo.folder(), Mode::Uncommitted, options);
    ASSERT_FALSE(loaded.message) << *loaded.message;
    ASSERT_EQ(loaded.files.size(), 1u);
    EXPECT_EQ(loaded.files[0].path, "a.txt");
}

// The user config below sets diff, colour, quoting and pager options, and GIT_DIR points at
// another repository. The load must still find sub/a.txt under its path from the top with one
// added line.
TEST(Git, RunsWithFixedOptionsWhateverTheUsersConfigAndEnvironment) {
    GitRepo repo;
    repo.write("sub/a.txt", "a\n");
    repo.commit_all();
    repo.write("sub/a.txt", "b\n");
    // Settings that would change what the parser sees or where git looks.
    testing_support::write_file(
        repo.home().home() / ".gitconfig",
        "[user]\n\tname = T\n\temail = t@example.com\n[diff]\n\tnoprefix = true\n\trelative = "
        "true\n\texternal = false\n[color]\n\tdiff = always\n\tui = always\n[core]\n\tquotePath = "
        "true\n\tpager = false\n");
    GitRepo elsewhere("elsewhere");
    setenv("GIT_DIR", (elsewhere.dir() / ".git").c_str(), 1);
    Loaded loaded = collect((repo.dir() / "sub").string(), Mode::Uncommitted);
    // GIT_DIR is removed before the checks so later tests run without it.
    unsetenv("GIT_DIR");
    ASSERT_FALSE(loaded.message) << *loaded.message;
    ASSERT_EQ(loaded.files.size(), 1u);
    EXPECT_EQ(loaded.files[0].path, "sub/a.txt");
    EXPECT_EQ(loaded.files[0].added, 1u);
}

}  // namespace
}  // namespace diff
