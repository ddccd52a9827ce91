// Reading versions, naming programs, choosing the fallback and the words an update ends with.
#include "agents/tools.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fake_tools.h"
#include "support/temp_home.h"

namespace agents {
namespace {

namespace fs = std::filesystem;
using Kind = UpdateState::Kind;
using std::nullopt;
using std::optional;
using std::string;

// version_in takes the first run of at least three dot-joined numbers, so 1.2 is too short; a
// suffix such as -beta.2 is cut off, and undecodable bytes before the run are passed over.
TEST(AgentTools, VersionIn) {
    const std::pair<const char*, optional<string>> cases[] = {
        {"2.0.14 (Claude Code)", "2.0.14"},
        {"codex-cli 0.46.0", "0.46.0"},
        {"version 1.2", nullopt},
        {"", nullopt},
        {"v1.2 then 3.4.5.6", "3.4.5.6"},    // the first run that qualifies
        {"1..2.3 or 10.20.30", "10.20.30"},  // an empty number spoils a run
        {"2.0.14.\n", nullopt},              // so does a trailing dot
        {"bash: warning\n1.0.0-beta.2", "1.0.0"},
        {"\xff\xfe 7.8.9", "7.8.9"},
    };
    for (const auto& [output, expected] : cases) EXPECT_EQ(version_in(output), expected) << output;
}

// program returns the first word after splitting on ASCII or Unicode white space, and the default
// program name when the command has no words.
TEST(AgentTools, Program) {
    const std::pair<const char*, const char*> cases[] = {
        {"claude", "claude"},
        {"  /opt/bin/claude --model opus ", "/opt/bin/claude"},
        {"codex\t--yolo", "codex"},
        {"\u00a0npx\u2003codex", "npx"},  // Unicode white space separates words too
        {"", "claude"},
        {"   ", "claude"},
    };
    for (const auto& [command, expected] : cases) EXPECT_EQ(program(command), expected) << command;
}

// failure_message looks for known phrases whatever their case, such as EACCES or Permission
// Denied; with no match it appends the last non-blank line, trimmed, or ends bare when every line
// is blank.
TEST(AgentTools, FailureMessages) {
    const std::pair<const char*, const char*> cases[] = {
        {"zsh: command not found: claude", "It isn't installed on this computer."},
        {"bash: line 1: claude: command not found", "It isn't installed on this computer."},
        {"zsh:1: no such file: not found", "It isn't installed on this computer."},
        {"npm ERR! code EACCES",
         "The computer didn't allow the update (permissions). Run the update in Terminal once."},
        {"mkdir: Permission Denied",
         "The computer didn't allow the update (permissions). Run the update in Terminal once."},
        {"getaddrinfo ENOTFOUND registry.npmjs.org", "Couldn't reach the internet. Try again in a moment."},
        {"curl: (6) Could not resolve host", "Couldn't reach the internet. Try again in a moment."},
        {"It took too long and was stopped.", "The update took too long and was stopped. Try again."},
        {"first\n  last words  \n\n", "The update didn't finish: last words"},
        {"", "The update didn't finish."},
        {"\n \n\t\n", "The update didn't finish."},
    };
    for (const auto& [output, expected] : cases) EXPECT_EQ(failure_message(output), expected) << output;

    // A long last line is cut to 140 characters, counted as characters, not bytes.
    string long_line(200, 'x');
    long_line.replace(130, 1, "\u00e9");
    // The é takes bytes 130 and 131, so the first 140 characters are 130 x's, the é and 9 x's,
    // which is 141 bytes.
    EXPECT_EQ(failure_message(long_line), "The update didn't finish: " + long_line.substr(0, 141));
}

// final_state compares the versions read before and after the update with the latest: a change is
// Done as updated, no change at or above the latest is Done as newest, and no change below the
// latest is Failed naming the stuck version.
TEST(AgentTools, FinalState) {
    struct Case {
        optional<string> old_version, new_version, latest;
        ShellResult last;
        UpdateState expected;
    };
    const ShellResult ok{true, "done"};
    const Case cases[] = {
        {"2.0.1", "2.0.14", "2.0.14", ok, {Kind::Done, "Updated to 2.0.14. Agents you start from now on use it."}},
        {nullopt, "2.0.14", nullopt, ok, {Kind::Done, "Updated to 2.0.14. Agents you start from now on use it."}},
        {"2.0.14", "2.0.14", "2.0.14", ok, {Kind::Done, "2.0.14 is the newest version."}},
        {"2.0.14", "2.0.14", "2.0.9", ok, {Kind::Done, "2.0.14 is the newest version."}},
        {"2.0.1",
         "2.0.1",
         "2.0.14",
         ok,
         {Kind::Failed,
          "The update ran, but the copy your tabs start is still 2.0.1. Your computer may have two copies of Claude "
          "Code; run claude update in a Terminal tab to see which."}},
        {"2.0.1", "2.0.14", "2.0.14", {false, "\nnpm ERR! code EACCES"}, {Kind::Failed, failure_message("eacces")}},
        {"2.0.1", nullopt, "2.0.14", ok, {Kind::Failed, "The update didn't finish: done"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(final_state(0, "claude", c.old_version, c.new_version, c.latest, c.last), c.expected)
            << c.expected.message;
}

// wants_fallback is true when the version stayed below the latest, stayed put with no latest
// known, or was never found; a version that moved, or one that went away, means no fallback.
TEST(AgentTools, WhenTheFallbackIsTried) {
    struct Case {
        optional<string> old_version, new_version, latest;
        bool expected;
    };
    const Case cases[] = {
        {"2.0.1", "2.0.1", "2.0.14", true},    // still older than the latest
        {"2.0.1", "2.0.14", "2.0.14", false},  // caught up
        {"2.0.1", "2.0.1", nullopt, true},     // nothing moved and nothing to compare with
        {"2.0.1", "2.0.5", nullopt, false},    // it moved
        {nullopt, nullopt, "2.0.14", true},    // never found: maybe the package manager knows it
        {"2.0.1", nullopt, "2.0.14", false},   // it was there and went away: leave it
    };
    for (const Case& c : cases)
        EXPECT_EQ(wants_fallback(c.old_version, c.new_version, c.latest), c.expected)
            << c.old_version.value_or("-") << " " << c.new_version.value_or("-");
}

// fallback_command follows the first path in the output through its link; a node_modules tree
// gives npm install with the folder above lib as the prefix, and a Cellar or Caskroom folder gives
// brew upgrade with the name of the folder under it.
TEST(AgentTools, FallbackCommandFollowsTheRealPath) {
    testing_support::TempHome home;
    const fs::path root = home.root();
    auto tool_at = [&](const fs::path& file, const fs::path& link) {
        agents_test::executable(file, "");
        fs::create_directories(link.parent_path());
        fs::create_symlink(file, link);
        return link.string();
    };
    const string npm =
        tool_at(root / "usr/local/lib/node_modules/@anthropic-ai/claude-code/cli.js", root / "b1/claude");
    // The quote in this prefix must come out as '\'' so the prefix stays one shell word.
    const string quoted = tool_at(root / "it's here/lib/node_modules/@openai/codex/bin/codex.js", root / "b2/codex");
    const string cellar = tool_at(root / "brew/Cellar/codex/0.46.0/bin/codex", root / "b3/codex");
    const string cask = tool_at(root / "brew/Caskroom/claude-code/2.0.14/claude", root / "b4/claude");
    // A plain file outside any package tree gives no fallback, as do an alias line, a missing path
    // and empty output.
    const string plain = agents_test::executable(root / "bin/claude", "").string();

    struct Case {
        std::size_t tool;
        string output;
        optional<string> expected;
    };
    const Case cases[] = {
        {0, npm + "\n",
         "npm install -g --prefix '" + (root / "usr/local").string() + "' @anthropic-ai/claude-code@latest"},
        // Lines before the path (a login shell's greetings) are skipped; the path's quote stays inside the word.
        {1, "Welcome!\n  " + quoted + "\r\n",
         "npm install -g --prefix '" + root.string() + "/it'\\''s here' @openai/codex@latest"},
        {1, cellar, "brew upgrade codex"},
        {0, cask, "brew upgrade claude-code"},
        {0, plain, nullopt},
        {0, "claude: aliased to claude --fast\n", nullopt},
        {0, (root / "gone/claude").string() + "\n" + npm, nullopt},  // the first path decides
        {0, "", nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(fallback_command(c.tool, c.output), c.expected) << c.output;
}

}  // namespace
}  // namespace agents
