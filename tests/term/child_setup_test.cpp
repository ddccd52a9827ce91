// How a terminal's child is started, checked without a process.
#include "term/child_setup.h"

#include <gtest/gtest.h>

#include "term/terminal.h"

namespace term {
namespace {

// login_shell takes the first argument if it is non-empty and usable, then the second, and
// otherwise falls back to "/bin/sh". A path holding the byte 0xff is passed over like an empty or
// null one.
TEST(ChildSetup, LoginShellFallsBackToThePasswordEntryThenSh) {
    EXPECT_EQ(login_shell("/bin/zsh", "/bin/bash"), "/bin/zsh");
    EXPECT_EQ(login_shell("", "/bin/bash"), "/bin/bash");
    EXPECT_EQ(login_shell(nullptr, "/bin/bash"), "/bin/bash");
    EXPECT_EQ(login_shell("/bin/\xff", nullptr), "/bin/sh");
    EXPECT_EQ(login_shell(nullptr, ""), "/bin/sh");
}

TEST(ChildSetup, ShellArguments) {
    using V = std::vector<std::string>;
    // Without a command, even one of only blanks, the shell starts as a login, interactive shell.
    EXPECT_EQ(shell_arguments("/bin/bash", ""), (V{"/bin/bash", "-l", "-i"}));
    EXPECT_EQ(shell_arguments("/bin/bash", "  \t "), (V{"/bin/bash", "-l", "-i"}));
    // A command is run through -c exactly as given, surrounding spaces included. It is followed by
    // "; exec" of the same shell with -l -i, so the tab is left in an interactive shell once the
    // command ends.
    EXPECT_EQ(shell_arguments("/bin/bash", " claude --resume x "),
              (V{"/bin/bash", "-l", "-i", "-c", " claude --resume x ; exec '/bin/bash' -l -i"}));
    // A shell path is quoted so that any character in it stays part of the path.
    EXPECT_EQ(shell_arguments("/opt/my \"odd\" $shell's", "x")[4], "x; exec '/opt/my \"odd\" $shell'\\''s' -l -i");
}

TEST(ChildSetup, EnvironmentRules) {
    // Locale checks are given as predicates on the name, so these cases don't depend on which
    // locales this machine has.
    auto installed_here = [](std::string_view name) { return name == "C.UTF-8" || name == "de_DE.UTF-8"; };
    auto with_en_us = [](std::string_view name) { return name == "C.UTF-8" || name == "en_US.UTF-8"; };
    // The expected environments show the rules. Inherited variables are kept in order, minus the
    // ones dropped. TERM, COLORTERM, TERM_PROGRAM, LANG and LC_CTYPE are then appended in that
    // order. LANG is kept only as an installed UTF-8 locale: "en_US.UTF8" becomes "en_US.UTF-8"
    // when that is installed, and anything else becomes C.UTF-8. LC_ALL and the listed agent
    // variables are dropped, while CLAUDE_CODEX stays, so the filter goes by name rather than by
    // the CLAUDE_ prefix.
    struct Case {
        std::vector<std::string> inherited;
        LocaleCheck installed;
        std::vector<std::string> want;
    } cases[] = {
        {{"LANG=de_DE.UTF-8", "PATH=/bin"},
         installed_here,
         {"PATH=/bin", "TERM=xterm-256color", "COLORTERM=truecolor", "TERM_PROGRAM=Quillmesh", "LANG=de_DE.UTF-8",
          "LC_CTYPE=de_DE.UTF-8"}},
        {{"LANG=C"},
         installed_here,
         {"TERM=xterm-256color", "COLORTERM=truecolor", "TERM_PROGRAM=Quillmesh", "LANG=C.UTF-8", "LC_CTYPE=C.UTF-8"}},
        {{"LANG=en_US.UTF8"},
         with_en_us,
         {"TERM=xterm-256color", "COLORTERM=truecolor", "TERM_PROGRAM=Quillmesh", "LANG=en_US.UTF-8",
          "LC_CTYPE=en_US.UTF-8"}},
        // Named UTF-8 but not installed here: it would give programs an ASCII locale.
        {{"LANG=fr_FR.utf-8"},
         installed_here,
         {"TERM=xterm-256color", "COLORTERM=truecolor", "TERM_PROGRAM=Quillmesh", "LANG=C.UTF-8", "LC_CTYPE=C.UTF-8"}},
        {{"CLAUDECODE=1", "CLAUDE_CODE_ENTRYPOINT=cli", "CLAUDE_CODE_ANYTHING=1", "CLAUDE_PID=9", "CLAUDE_EFFORT=high",
          "CLAUDE_AGENT_SDK_VERSION=1", "VSCODE_INJECTION=1", "TERM_PROGRAM_VERSION=3", "CLAUDE_CODEX=kept",
          "TERM=dumb", "LC_ALL=POSIX"},
         installed_here,
         {"CLAUDE_CODEX=kept", "TERM=xterm-256color", "COLORTERM=truecolor", "TERM_PROGRAM=Quillmesh", "LANG=C.UTF-8",
          "LC_CTYPE=C.UTF-8"}},
    };
    for (const auto& c : cases) {
        // build takes a null-terminated array of char pointers, like environ. These point into
        // c.inherited, which outlives the call, and const_cast only fits that signature.
        std::vector<char*> base;
        for (const auto& e : c.inherited) base.push_back(const_cast<char*>(e.c_str()));
        base.push_back(nullptr);
        EXPECT_EQ(terminal_environment(c.inherited, c.installed).build(base.data()), c.want) << c.inherited[0];
    }
}

// These checks ask the real machine: C.UTF-8 is expected to be installed, and "C" fails because it
// isn't UTF-8.
TEST(ChildSetup, LocalesInstalledHere) {
    EXPECT_TRUE(utf8_locale_installed("C.UTF-8"));
    EXPECT_FALSE(utf8_locale_installed("C"));
    EXPECT_FALSE(utf8_locale_installed("xx_YY.UTF-8"));
}

TEST(ShellNames, PlainShellsOnly) {
    // A login shell's single leading dash, a directory, letter case and an ".exe" ending are set
    // aside before the name is matched exactly. So "bash5", "--bash" and a bare ".exe" fail.
    for (const char* yes : {"-zsh", "/bin/bash", "Bash.EXE", "sh", "dash", "fish", "pwsh", "powershell", "cmd.exe"})
        EXPECT_TRUE(is_shell_name(yes)) << yes;
    for (const char* no : {"node", "claude", "codex", ".exe", "bash5", "", "--bash"})
        EXPECT_FALSE(is_shell_name(no)) << no;
}

TEST(TerminalWithoutProcess, BlankDemoAndWrite) {
    auto t = Terminal::blank();
    EXPECT_EQ(t->rows, 30);
    EXPECT_EQ(t->cols, 100);
    EXPECT_FALSE(t->exited());
    EXPECT_FALSE(t->has_process());
    EXPECT_EQ(t->title(), std::nullopt);
    EXPECT_EQ(t->foreground(), std::nullopt);
    EXPECT_FALSE(t->at_shell_prompt());

    std::string lines;
    for (int i = 0; i < 40; ++i) lines += "row " + std::to_string(i) + "\r\n";
    // Forty lines each ending in CRLF leave the cursor on a 41st, empty row, so 41 − 30 = 11 lines
    // go to scrollback, and the live screen starts at "row 11". The OSC 2 sequence sets the title,
    // and the cursor report request has no child to answer.
    auto demo = Terminal::demo(lines + "\x1b]2;demo\x07\x1b[6n");
    EXPECT_EQ(demo->title(), "demo");
    EXPECT_EQ(demo->last_output_ms(), 0u);
    {
        auto screen = demo->lock_screen();
        EXPECT_EQ(screen->scrollback_lines(), 11u);
        screen->set_view_offset(5);
    }
    demo->write("x");  // no child, but the view returns to the live screen
    EXPECT_EQ(demo->lock_screen()->view_offset(), 0u);
    EXPECT_EQ(demo->screen_text().substr(0, 6), "row 11");
}

}  // namespace
}  // namespace term
