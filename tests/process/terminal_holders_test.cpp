// The name the agent's process goes by, as the real tools and their launchers show it in /proc.
#include <gtest/gtest.h>

#include "process/terminal_holders.h"

TEST(TerminalHolders, TheAgentGoesByItsToolsName) {
    struct Case {
        const char* name;
        const char* comm;
        std::vector<std::string> argv;
        bool goes_by;
    } cases[] = {
        {"claude", "claude", {"claude"}, true},                                        // the native claude
        {"claude", "claude.exe", {"/usr/lib/node_modules/.bin/claude.exe"}, true},     // run by its file's name
        {"codex", "node", {"node", "/usr/local/bin/codex"}, true},                     // codex's node wrapper
        {"codex", "codex", {"/opt/codex/vendor/x86_64-unknown-linux-musl/bin/codex"}, true},  // and its binary
        {"claude", "bash", {"bash", "/home/me/bin/claude", "--resume"}, true},          // a script through env
        {"claude", "node", {"node", "/srv/claude-code/cli.js"}, false},
        {"claude", "npm exec claude", {"npm exec claude"}, false},                      // npx
        {"claude", "sh", {"sh", "-c", "claude"}, false},                                // npx's shell
        {"claude", "launch.sh", {"/bin/bash", "/tmp/launch.sh"}, false},                // a launcher
        {"claude", "vim", {"vim", "claude"}, false},                                    // an editor of a file so named
        {"claude", "claudette", {"claudette"}, false},
        {"", "bash", {"bash"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(process::goes_by(c.name, c.comm, c.argv), c.goes_by) << c.name << " / " << c.comm;
}
