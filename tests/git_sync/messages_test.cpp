// The sidebar text, git's errors in plain words, and what is read of git's output.
#include <gtest/gtest.h>

#include "git_sync/git_sync.h"

using git_sync::GitState;

namespace {

GitState linked(std::uint32_t behind, std::uint32_t ahead, std::uint32_t changed) {
    GitState s;
    s.is_repo = s.linked = true;
    s.behind = behind, s.ahead = ahead, s.changed = changed;
    return s;
}

}  // namespace

TEST(Describe, Table) {
    GitState unlinked2 = linked(4, 4, 2);
    unlinked2.linked = false;
    GitState unlinked0 = unlinked2;
    unlinked0.changed = 0;
    GitState checked = linked(0, 0, 0);
    checked.checked_at = "09:05";
    GitState failed = checked;
    failed.failed_at = "14:30";
    GitState failed_unlinked = failed;
    failed_unlinked.linked = false;
    GitState checked_unlinked = checked;
    checked_unlinked.linked = false;

    const std::pair<GitState, std::string> cases[] = {
        {linked(5, 3, 0), "GitHub has 5 updates this computer doesn't have \u00B7 3 changes here not on GitHub yet"},
        {linked(1, 0, 1), "GitHub has 1 update this computer doesn't have \u00B7 1 file changed and not committed"},
        {linked(0, 1, 0), "1 change here not on GitHub yet"},
        {unlinked2, "2 files changed and not committed"},
        {unlinked0, "Not linked to GitHub"},
        {linked(0, 0, 0), "Matches GitHub"},
        {checked, "Matches GitHub\nChecked with GitHub at 09:05"},
        {failed, "Matches GitHub\nCould not reach GitHub at 14:30"},
        {failed_unlinked, "Not linked to GitHub\nCould not reach GitHub at 14:30"},
        {checked_unlinked, "Not linked to GitHub"},
    };
    for (const auto& [state, text] : cases) EXPECT_EQ(state.describe(), text) << text;
    EXPECT_EQ(GitState{}.describe(), std::nullopt);
}

TEST(Explain, FirstMatchingRuleIgnoringCase) {
    const std::string diverged =
        "This computer and GitHub both have new commits, so it can't simply take GitHub's. Nothing was changed. Ask an "
        "agent to merge them.";
    const std::string overwritten =
        "Files changed here would be overwritten by GitHub's version, so nothing was changed. Commit or put those "
        "changes aside first.";
    const std::string refused = "GitHub refused or could not be reached (sign-in needed?). Nothing was changed.";
    const std::pair<std::string, std::string> cases[] = {
        {"FATAL: NOT POSSIBLE TO FAST-FORWARD, ABORTING.", diverged},
        {"hint: You have divergent branches", diverged},
        {"error: Your LOCAL CHANGES to the following files\nfatal: Authentication failed", overwritten},
        {"fatal: destination path 'x' already exists and is not an empty directory.",
         "A folder with that name already exists here, so nothing was copied."},
        {"git@github.com: Permission denied (publickey).\r\nfatal: Could not read from remote repository.", refused},
        {"fatal: could not read Username for 'https://github.com': terminal prompts disabled", refused},
        {"timed out", "It took too long and was stopped. Nothing was changed."},
        {"\n  \r\n\t\n", "It didn't work, nothing was changed: git did not say why"},
        {"", "It didn't work, nothing was changed: git did not say why"},
        {"\n  fatal: Unable To Access 'X'  \r\nmore",
         "It didn't work, nothing was changed: fatal: Unable To Access 'X'"},
        {"git is not installed", "It didn't work, nothing was changed: git is not installed"},
    };
    for (const auto& [output, message] : cases) EXPECT_EQ(git_sync::explain(output), message) << output;
}

TEST(GitOutput, CountsAndStatusLines) {
    using Counts = std::pair<std::uint32_t, std::uint32_t>;
    const std::pair<std::string, Counts> counts[] = {
        {"3\t5\n", {3, 5}}, {"+3 5", {3, 5}}, {"x 5", {0, 5}},          {"7", {7, 0}},
        {"", {0, 0}},       {"-1 2", {0, 2}}, {"4294967296 1", {0, 1}},
    };
    for (const auto& [text, expected] : counts) EXPECT_EQ(git_sync::parse_counts(text), expected) << text;

    EXPECT_EQ(git_sync::count_lines(" M a\n?? b\r\n\n  \nA  c"), 3u);
    EXPECT_EQ(git_sync::count_lines(""), 0u);
}

TEST(RefuseClone, AddressAndFolderTable) {
    const std::string bad_address = "That GitHub address can't be used, so nothing was copied.";
    const std::string bad_folder = "That folder can't be used for a copy, so nothing was copied.";
    const std::tuple<std::string, std::string, std::optional<std::string>> cases[] = {
        {"https://github.com/a/b.git", "/home/u/Projects/b", std::nullopt},
        {"git@github.com:a/b.git", "/home/u/b/", std::nullopt},
        {"ssh://git@github.com/a/b.git", "/home/u/b", std::nullopt},
        {"--upload-pack=touch /tmp/x", "/home/u/b", bad_address},
        {"git@-oProxyCommand=touch /tmp/x:a/b", "/home/u/b", bad_address},
        {"ssh://-oProxyCommand=x/a", "/home/u/b", bad_address},
        {"ssh://git@-oProxyCommand=x/a", "/home/u/b", bad_address},
        {"https://user:secret@github.com/a/b", "/home/u/b", bad_address},
        {"https://", "/home/u/b", bad_address},
        {"/srv/git/b.git", "/home/u/b", bad_address},
        {"ext::sh -c touch% /tmp/x", "/home/u/b", bad_address},
        {"https://github.com/a/b", "relative/b", bad_folder},
        {"https://github.com/a/b", "/home/u/../../etc", bad_folder},
        {"https://github.com/a/b", "/home/u/./b", bad_folder},
        {"https://github.com/a/b", "/home//b", bad_folder},
        {"https://github.com/a/b", "/", bad_folder},
        {"https://github.com/a/b", "", bad_folder},
        {"https://github.com/a/b", "/home/u/b\nc", bad_folder},
        {"https://github.com/a/b", "/home/u/..b", std::nullopt},
    };
    for (const auto& [address, folder, refusal] : cases)
        EXPECT_EQ(git_sync::refuse_clone(address, folder), refusal) << address << " into " << folder;
}
