// What every git run is given: its arguments, no prompts, and no repository other than its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "git_sync/git_sync.h"
#include "support/temp_home.h"

namespace {

// A git on PATH that writes down how it was started and fails.
struct FakeGit : ::testing::Test {
    testing_support::TempHome home;
    std::filesystem::path log = home.root() / "log";
    std::string path_before = std::getenv("PATH") ? std::getenv("PATH") : "";

    FakeGit() {
        auto bin = home.root() / "bin";
        testing_support::write_file(bin / "git", "#!/bin/sh\n{ for a in \"$@\"; do echo \"arg:$a\"; done; env; } >> '" +
                                                     log.string() + "'\necho 'fatal: nope' >&2\nexit 1\n");
        std::filesystem::permissions(bin / "git", std::filesystem::perms::owner_all);
        setenv("PATH", (bin.string() + ":" + path_before).c_str(), 1);
        setenv("GIT_DIR", "/elsewhere/.git", 1);
    }
    ~FakeGit() override {
        setenv("PATH", path_before.c_str(), 1);
        unsetenv("GIT_DIR");
    }
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        std::ifstream in(log);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    bool has(const std::string& line) {
        auto all = lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
};

std::vector<std::string> args_of(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (auto& l : lines)
        if (l.starts_with("arg:")) out.push_back(l.substr(4));
    return out;
}

}  // namespace

TEST_F(FakeGit, ShortQuestionsRunInTheFolderWithoutPrompts) {
    EXPECT_EQ(git_sync::git("/some/-folder", {"status", "--porcelain"}, std::chrono::seconds(8)), std::nullopt);
    EXPECT_EQ(args_of(lines()),
              (std::vector<std::string>{"-c", "core.fsmonitor=false", "-C", "/some/-folder", "status", "--porcelain"}));
    EXPECT_TRUE(has("GIT_TERMINAL_PROMPT=0"));
    EXPECT_TRUE(has("GIT_SSH_COMMAND=ssh -o BatchMode=yes -o ConnectTimeout=10"));
    EXPECT_TRUE(has("GCM_INTERACTIVE=never"));
    EXPECT_FALSE(has("GIT_DIR=/elsewhere/.git"));
}

TEST_F(FakeGit, LongRunsKeepTheAddressAfterTheMarker) {
    EXPECT_EQ(git_sync::git_long({"clone", "--quiet", "--", "git@github.com:a/b.git", "/x/b"}, std::chrono::seconds(8)),
              (std::pair<bool, std::string>{false, "fatal: nope\n"}));
    EXPECT_EQ(args_of(lines()), (std::vector<std::string>{"-c", "core.fsmonitor=false", "clone", "--quiet", "--",
                                                          "git@github.com:a/b.git", "/x/b"}));
    EXPECT_TRUE(has("GIT_SSH_COMMAND=ssh -o BatchMode=yes -o ConnectTimeout=15"));
    EXPECT_TRUE(has("GIT_TERMINAL_PROMPT=0"));
}

TEST(GitMissing, LongRunSaysSo) {
    testing_support::TempHome home;
    std::string path = std::getenv("PATH");
    setenv("PATH", home.root().c_str(), 1);
    auto result = git_sync::git_long({"status"}, std::chrono::seconds(8));
    auto question = git_sync::git("/", {"status"}, std::chrono::seconds(8));
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(result, (std::pair<bool, std::string>{false, "git is not installed"}));
    EXPECT_EQ(question, std::nullopt);
}

TEST(GitMissing, AGitThatCannotRunIsNotSaidToBeMissing) {
    testing_support::TempHome home;
    const std::string stuck = (home.root() / "git").string();
    { std::ofstream(stuck) << "#!/bin/sh\n"; }
    std::string path = std::getenv("PATH");
    setenv("PATH", home.root().c_str(), 1);
    auto result = git_sync::git_long({"status"}, std::chrono::seconds(8));
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(result, (std::pair<bool, std::string>{false, "git can't be run: " + stuck + " is not executable"}));
}
