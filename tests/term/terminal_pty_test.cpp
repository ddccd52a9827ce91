// A real pseudo-terminal running a real bash.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "process/reaper.h"
#include "support/eventually.h"
#include "support/fake_agents.h"
#include "support/knobs.h"
#include "support/unrunnable.h"
#include "term/child_setup.h"
#include "term/clock.h"
#include "term/grid_limits.h"
#include "term/terminal.h"

namespace term {
namespace {

using testing_support::alive;
using testing_support::eventually;
using testing_support::exists;

// Processes whose session is the terminal child's.
std::vector<pid_t> session_members(pid_t session) {
    std::vector<pid_t> out;
    DIR* dir = opendir("/proc");
    while (dirent* d = readdir(dir)) {
        pid_t pid = atoi(d->d_name);
        if (pid <= 0) continue;
        std::ifstream in(std::string("/proc/") + d->d_name + "/stat");
        std::string stat;
        if (!std::getline(in, stat)) continue;
        auto close = stat.rfind(')');
        char state;
        long ppid, pgrp, sid;
        if (sscanf(stat.c_str() + close + 1, " %c %ld %ld %ld", &state, &ppid, &pgrp, &sid) == 4 && sid == session &&
            state != 'Z')
            out.push_back(pid);
    }
    closedir(dir);
    return out;
}

bool session_runs(pid_t session, const std::string& name) {
    for (pid_t p : session_members(session)) {
        std::ifstream comm("/proc/" + std::to_string(p) + "/comm");
        std::string n;
        if (std::getline(comm, n) && n == name) return true;
    }
    return false;
}

class TerminalPty : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::filesystem::temp_directory_path() / ("qm-term-" + std::to_string(getpid()));
        std::filesystem::create_directories(home_);
        for (const char* name : {"HOME", "SHELL", "LANG", "CLAUDE_CODE_ENTRYPOINT", "CLAUDE_CODE_OTHER", "CLAUDE_PID",
                                 "CLAUDE_CODEX", "CLAUDECODE", "TERM_PROGRAM_VERSION"}) {
            const char* v = getenv(name);
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        setenv("HOME", home_.c_str(), 1);
        setenv("SHELL", "/bin/bash", 1);
        // A quiet prompt that the tests can wait for.
        std::ofstream(home_ / ".bash_profile") << "PS1='qm$ '\n";
    }
    void TearDown() override {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        // A hung-up shell may still be writing its history into the folder: let every child end.
        EXPECT_TRUE(testing_support::eventually([] { return !process::busy(); }));
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
    std::unique_ptr<Terminal> start(const std::string& command) {
        return Terminal::spawn(command, home_.string(), [this] { ++repaints_; });
    }
    static bool shows(Terminal& t, const std::string& text) {
        return eventually([&] { return t.screen_text().find(text) != std::string::npos; });
    }
    // The foreground name without waiting for the one-second cache.
    static std::optional<std::string> foreground_now(Terminal& t) {
        static std::atomic<uint64_t> fake{1};
        t.set_clock([] { return fake += 1000; });
        return t.foreground();
    }

    std::filesystem::path home_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::atomic<int> repaints_{0};
};

TEST_F(TerminalPty, ChildGetsTheTerminalEnvironment) {
    setenv("CLAUDE_CODE_ENTRYPOINT", "cli", 1);
    setenv("CLAUDE_CODE_OTHER", "x", 1);
    setenv("CLAUDE_PID", "1", 1);
    setenv("CLAUDECODE", "1", 1);
    setenv("CLAUDE_CODEX", "kept", 1);
    setenv("LANG", "C", 1);
    auto t = start(
        "printf '<%s|%s|%s|%s|%s>\\n' \"$TERM\" \"$COLORTERM\" \"$TERM_PROGRAM\" \"$LANG\" \"$LC_CTYPE\";"
        "env | grep -c '^CLAUDE_CODE_\\|^CLAUDE_PID=\\|^CLAUDECODE=' ; echo \"codex=$CLAUDE_CODEX\"; stty size;"
        "locale charmap");
    ASSERT_TRUE(shows(*t, "UTF-8\n")) << t->screen_text();
    std::string text = t->screen_text();
    std::string locale = utf8_locale_installed("en_US.UTF-8") ? "en_US.UTF-8" : "C.UTF-8";
    EXPECT_NE(text.find("<xterm-256color|truecolor|Quillmesh|" + locale + "|" + locale + ">\n0\ncodex=kept\n30 100\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(t->running());
    EXPECT_GT(t->last_output_ms(), 0u);
}

TEST_F(TerminalPty, OnlyOutputOnScreenAsksForFrames) {
    auto t = start("");
    ASSERT_TRUE(shows(*t, "qm$"));
    t->write("echo one\r");
    ASSERT_TRUE(shows(*t, "one\nqm$"));
    EXPECT_EQ(repaints_.load(), 0);  // no frame has drawn it yet

    t->mark_shown();
    t->frame_done(true);
    t->write("echo two\r");
    ASSERT_TRUE(shows(*t, "two\nqm$"));
    EXPECT_GT(repaints_.load(), 0);

    // Another tab took its place, or the window is minimized: its output draws nothing.
    for (bool minimized : {false, true}) {
        if (minimized) t->mark_shown();
        t->frame_done(!minimized);
        EXPECT_FALSE(t->shown());
        repaints_ = 0;
        std::string word = minimized ? "four" : "three";
        t->write("echo " + word + "\r");
        ASSERT_TRUE(shows(*t, word + "\nqm$"));
        EXPECT_EQ(repaints_.load(), 0) << word;
    }
}

TEST_F(TerminalPty, ResizeReachesTheChild) {
    auto t = start("");
    ASSERT_TRUE(shows(*t, "qm$"));
    t->resize(40, 120, 960, 640);
    t->write("stty size\r");
    EXPECT_TRUE(shows(*t, "40 120")) << t->screen_text();
    auto screen = t->lock_screen();
    EXPECT_EQ(screen->rows(), 40);
    EXPECT_EQ(screen->cols(), 120);
}

// Whatever asks (a card of a billion units on the board), a terminal starts and resizes within the
// largest grid, and the model and the child agree on it.
TEST_F(TerminalPty, AGridPastTheLargestStopsAtIt) {
    auto t = Terminal::spawn("", home_.string(), [] {}, GridSize{65535, 65535});
    EXPECT_EQ(t->rows, kMaxRows);
    EXPECT_EQ(t->cols, kMaxCols);
    ASSERT_TRUE(shows(*t, "qm$"));
    t->write("stty size\r");
    EXPECT_TRUE(shows(*t, std::to_string(kMaxRows) + " " + std::to_string(kMaxCols)));
    t->resize(65535, 90, 0, 0);
    t->write("clear; stty size\r");
    EXPECT_TRUE(shows(*t, std::to_string(kMaxRows) + " 90"));
    auto screen = t->lock_screen();
    EXPECT_EQ(screen->rows(), kMaxRows);
    EXPECT_EQ(screen->cols(), 90);
}

TEST_F(TerminalPty, TitleAndBracketedPasteFromTheProgram) {
    auto t = start("printf '\\033]2;  agent at work \\007\\033[?2004hREADY\\n'; read line");
    ASSERT_TRUE(shows(*t, "READY"));
    EXPECT_EQ(t->title(), "agent at work");
    EXPECT_TRUE(t->lock_screen()->modes().bracketed_paste);
}

TEST_F(TerminalPty, AnswersTheCursorPositionQuery) {
    auto t = start("printf 'abc\\033[6n'; IFS= read -rs -dR reply; printf '\\nREPLY=%s.\\n' \"${reply#*[}\"");
    ASSERT_TRUE(shows(*t, "REPLY=")) << t->screen_text();
    EXPECT_TRUE(std::regex_search(t->screen_text(), std::regex("REPLY=[0-9]+;4\\.")));
}

// A program that floods the terminal with queries and never reads gets answers up to a small cap
// (uncapped, 300,000 answers of 6 bytes would wait), and a line typed afterwards arrives whole.
TEST_F(TerminalPty, AnswersWaitingForAProgramThatDoesNotReadAreCapped) {
    // The child reads raw (no line discipline that could drop or hold back bytes), until a CR.
    auto t = start(R"sh(stty raw -echo; yes $'\033[6n' | head -n 300000 | tr -d '\n'; printf 'SENT\r\n';)sh"
                   R"sh(line=; until [[ $line == *$'\r' ]]; do line+=$(dd bs=65536 count=1 2>/dev/null); done;)sh"
                   R"sh(printf 'GOT<%s> after %d answers\r\n' "$(printf %s "${line%?}" | sed 's/.*R//')" )sh"
                   R"sh("$(printf %s "$line" | tr -cd R | wc -c)")sh");
    ASSERT_TRUE(shows(*t, "SENT")) << t->screen_text();
    EXPECT_GT(t->replies_waiting(), 0u);
    EXPECT_LE(t->replies_waiting(), Terminal::kMaxRepliesWaiting);
    t->write("typed by the user\r");
    ASSERT_TRUE(shows(*t, "GOT<")) << t->screen_text();
    std::smatch got;
    std::string text = t->screen_text();
    ASSERT_TRUE(std::regex_search(text, got, std::regex("GOT<(.*)> after ([0-9]+) answers"))) << text;
    EXPECT_EQ(got[1], "typed by the user");
    // What waited here plus what the kernel's buffers hold.
    EXPECT_LT(std::stoul(got[2]), 50000u);
}

// Frames hold the screen while they paint it: a flood read meanwhile still reaches the screen
// whole and in order, and a query behind it is answered.
TEST_F(TerminalPty, FloodWhileFramesHoldTheScreenArrivesInOrder) {
    constexpr int kLines = 4000;  // of 91 bytes: several reads and batches, within the scrollback
    auto t = start("seq -f '%090g' 1 " + std::to_string(kLines) +
                   "; printf '\\033[6n'; IFS= read -rs -t 20 -dR reply && echo REPLY-OK");
    ASSERT_TRUE(eventually([&] {
        {
            auto held = t->lock_screen();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return t->screen_text().find("REPLY-OK") != std::string::npos;
    })) << t->screen_text();

    std::vector<std::string> lines;
    {
        auto screen = t->lock_screen();
        ASSERT_TRUE(screen);
        for (size_t i = 0; i < screen->scrollback_lines(); ++i) {
            std::string line;
            for (const Cell& cell : screen->scrollback_line(i).cells)
                if (cell.ch()) line += char(cell.ch());
            lines.push_back(line);
        }
    }
    std::string live = t->screen_text();
    for (size_t at = 0, end; (end = live.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(live.substr(at, end - at));
    std::vector<long> numbers;
    for (const std::string& line : lines)
        if (line.size() == 90 && line.find_first_not_of("0123456789") == std::string::npos)
            numbers.push_back(std::stol(line));
    ASSERT_EQ(numbers.size(), size_t(kLines));
    for (int i = 0; i < kLines; ++i) ASSERT_EQ(numbers[i], i + 1);
}

// A program the agent opens that reads the terminal (an editor it opens for the user) holds the
// terminal while it runs, however soon it was opened: what is typed meanwhile is no turn of the
// agent's. The agent is the process that goes by its name; it never holds the terminal, also when a
// launcher started it late. Without a process of that name, a reader started after the agent's
// last output is a program it opened, one there before it the agent. A program that reads
// something else, commands that read the terminal without waiting for it (for a moment, or for
// long on a busy machine), and anything in a terminal not watched, do not hold it.
TEST_F(TerminalPty, AProgramTheAgentOpensHoldsTheTerminal) {
    // An agent named after its tool, as the real ones are; its own reading is bash's `read`.
    const std::string agent = "printf claude > /proc/$$/comm; ";
    const std::string editor = "bash -c '" + agent +
                               "echo OPENED; cat <&0 & sleep 1 < /dev/null; echo EDITOR; wait; echo CLOSED; "
                               "while read -r line; do :; done'";
    struct Case {
        const char* what;
        std::string command;
        bool watched;
        bool holds;
    } cases[] = {
        {"an editor the agent opens at once", editor, true, true},
        {"not watched", editor, false, false},
        {"the agent, started late by a launcher",
         "bash -c \"sleep 4 < /dev/null; bash -c '" + agent + "echo OPENED; while read -r line; do :; done'; true\"",
         true, false},
        {"opened by the agent, reading something else",
         "bash -c '" + agent + "echo OPENED; sleep 100 < /dev/null & sleep 1 < /dev/null; echo EDITOR; wait'", true,
         false},
        {"short commands that read the terminal",
         "bash -c '" + agent +
             "echo OPENED; while :; do stty size > /dev/null; printf .; sleep 0.05 < /dev/null; done'",
         true, false},
        {"a command that reads the terminal and runs on, as a busy machine keeps a short one",
         "bash -c '" + agent +
             "echo OPENED; sleep 3 < /dev/null; echo BUSY; bash -c \"while ((SECONDS < 3)); do :; done\"; "
             "while read -r line; do :; done'",
         true, false},
        {"another agent's editor, opened after its output",
         "bash -c 'echo OPENED; sleep 1 < /dev/null; cat <&0 & sleep 1 < /dev/null; echo EDITOR; wait'", true, true},
        {"another agent's program, there before its output",
         "bash -c 'cat <&0 & sleep 1 < /dev/null; echo OPENED; sleep 1 < /dev/null; echo EDITOR; wait'", true,
         false},
    };
    std::vector<std::unique_ptr<Terminal>> terminals;
    for (const Case& c : cases) {
        terminals.push_back(start(c.command));
        if (c.watched) terminals.back()->watch_holders("claude");
    }
    std::vector<bool> held(std::size(cases), false);
    const auto sample = [&] {
        for (size_t i = 0; i < held.size(); ++i) held[i] = held[i] || terminals[i]->program_holds();
    };
    for (size_t i = 0; i < held.size(); ++i)
        ASSERT_TRUE(shows(*terminals[i], "OPENED")) << cases[i].what << "\n" << terminals[i]->screen_text();
    Terminal& holding = *terminals[0];
    ASSERT_TRUE(eventually([&] {
        sample();
        return held[0] && held[6];
    }));
    // A while more for the others to be looked at while their programs run.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    ASSERT_TRUE(eventually([&] {
        sample();
        return std::chrono::steady_clock::now() > until;
    }));
    for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(held[i], cases[i].holds) << cases[i].what;

    const uint64_t turn = holding.last_turn().serial;
    holding.write("typed into it\r");
    ASSERT_TRUE(shows(holding, "typed into it\ntyped into it")) << holding.screen_text();
    EXPECT_EQ(holding.last_turn().serial, turn);
    holding.write("\x04");
    ASSERT_TRUE(shows(holding, "CLOSED"));
    ASSERT_TRUE(eventually([&] { return !holding.program_holds(); }));
    holding.write("after it\r");
    EXPECT_GT(holding.last_turn().serial, turn);
    EXPECT_EQ(holding.last_turn().typed, "after it");
}

// The fake claude draws its input as claude does, and takes a backslash before Enter as a line
// break in it: that Enter sends nothing, also when the agent has not drawn the keys typed before it
// yet (a busy machine, a fast typist), and whatever its input's prompt and edge look like.
TEST_F(TerminalPty, AnEnterTheAgentTookAsALineBreakSendsNothing) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> knobs;
        bool drawn;  // the line shows before Enter goes
    } cases[] = {
        {"the line drawn", {}, true},
        {"Enter typed with the line, none of it drawn yet", {}, false},
        {"a prompt drawn dim", {{"FAKE_AGENT_PROMPT", "dim"}}, true},
        {"a ▌ gutter", {{"FAKE_AGENT_GUTTER", "▌"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto knobs = c.knobs;
        knobs.emplace_back("FAKE_AGENT_DRAWN", "1");
        testing_support::Knobs set(knobs);
        auto t = start(testing_support::fake_agent("claude").string());
        t->judge_line_breaks();
        ASSERT_TRUE(shows(*t, "? for shortcuts"));
        if (c.drawn) {
            t->write("first line\\");
            ASSERT_TRUE(shows(*t, "> first line\\"));
        }
        const Turn before = t->last_turn();
        // The turn an Enter makes, seen before the agent can answer it.
        uint64_t made = 0;
        t->set_input_observer([&](std::string_view bytes) {
            if (bytes.ends_with('\r')) made = t->last_turn().serial;
        });

        const uint64_t entered = now_ms();
        t->write(c.drawn ? "\r" : "first line\\\r");
        EXPECT_NE(made, before.serial);  // until the agent's answer tells
        // What the agent drew after it is no work.
        ASSERT_TRUE(eventually([&] {
            return t->last_turn().serial == before.serial && t->last_output_ms() <= entered &&
                   t->last_own_work_ms() <= entered;
        })) << t->screen_text();

        const uint64_t sent = now_ms();
        t->write("second line\r");
        ASSERT_TRUE(shows(*t, "Fake reply: first line"));
        EXPECT_TRUE(eventually([&] { return t->last_own_work_ms() >= sent; }));
        EXPECT_NE(t->last_turn().serial, before.serial);
        EXPECT_EQ(t->last_turn().typed, "first line\nsecond line");
    }
}

// An agent that draws the message it read again right above its input row, which begins with its
// prompt drawn dim, sent it: the prompt is there, faint or not.
TEST_F(TerminalPty, AMessageDrawnAboveAnInputWithADimPromptWasSent) {
    // The terminal echoes the keys after the prompt; the agent then draws the line with its prompt,
    // its input row under it and a footer under that, and tells in its title that it has.
    auto t = start(
        R"sh(prompt() { printf '\033[2m>\033[22m '; }; footer() { printf '\n  ? for shortcuts\033[1A\r\033[2C'; }; )sh"
        R"sh(prompt; footer; while IFS= read -r line; do printf '\r\033[J\033[1A'; prompt; printf '%s\n' "$line"; )sh"
        R"sh(prompt; footer; printf '\033]0;drew %s\a' "$line"; done)sh");
    t->judge_line_breaks();
    ASSERT_TRUE(shows(*t, "? for shortcuts"));
    t->write("hello");
    ASSERT_TRUE(shows(*t, "> hello"));
    const Turn before = t->last_turn();

    const uint64_t entered = now_ms();
    t->write("\r");
    // Every output before the title is judged by then.
    ASSERT_TRUE(eventually([&] { return t->title() == "drew hello"; })) << t->screen_text();
    EXPECT_NE(t->last_turn().serial, before.serial);
    EXPECT_EQ(t->last_turn().typed, "hello");
    EXPECT_GE(t->last_own_work_ms(), entered);
}

TEST_F(TerminalPty, ForegroundProgramAndBackAtThePrompt) {
    auto t = start("");
    ASSERT_TRUE(shows(*t, "qm$"));
    EXPECT_TRUE(eventually([&] { return foreground_now(*t) == "bash"; }));
    EXPECT_TRUE(t->at_shell_prompt());
    t->write("sleep 30\r");
    EXPECT_TRUE(eventually([&] { return foreground_now(*t) == "sleep"; }));
    EXPECT_FALSE(t->at_shell_prompt());
    t->write("\x03");
    EXPECT_TRUE(eventually([&] { return foreground_now(*t) == "bash"; }));
}

TEST_F(TerminalPty, TheShellStartsCleanOnItsOwnTerminal) {
    // What this program carries must not reach the shell: an ignored and a blocked signal, and a
    // descriptor opened without close-on-exec.
    struct sigaction ignore {
    }, old_pipe{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old_pipe);
    sigset_t usr1, old_mask;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &usr1, &old_mask);
    int leaked = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    auto t = start(
        "grep -E '^Sig(Ign|Blk)' /proc/self/status | tr '\\n\\t' '  '; echo; ls /proc/self/fd | tr '\\n' ' '; echo;"
        "[ \"$(ps -o tty= -p $$)\" = \"$(tty | sed 's|/dev/||')\" ] && echo own-terminal;"
        "[ \"$(ps -o sid= -p $$)\" -eq $$ ] && echo session-leader; pwd");
    close(leaked);
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    sigaction(SIGPIPE, &old_pipe, nullptr);
    ASSERT_TRUE(shows(*t, home_.string() + "\n")) << t->screen_text();
    std::string text = t->screen_text();
    EXPECT_NE(text.find("SigBlk: 0000000000000000 SigIgn: 0000000000000000"), std::string::npos) << text;
    EXPECT_NE(text.find("\n0 1 2 3\n"), std::string::npos) << "descriptor " << leaked << " leaked: " << text;
    EXPECT_NE(text.find("own-terminal\nsession-leader\n"), std::string::npos) << text;
}

TEST_F(TerminalPty, ForegroundIsLookedUpAtMostOnceASecond) {
    auto t = start("");
    ASSERT_TRUE(shows(*t, "qm$"));
    uint64_t now = 5000;
    t->set_clock([&] { return now; });
    EXPECT_TRUE(eventually([&] {
        now += 1000;
        return t->foreground() == "bash";
    }));
    t->write("sleep 30\r");
    ASSERT_TRUE(eventually([&] { return session_runs(*t->child_pid(), "sleep"); }));
    // The clock stands still: the name stays cached.
    EXPECT_EQ(t->foreground(), "bash");
    now += 999;
    EXPECT_EQ(t->foreground(), "bash");
    now += 1;
    EXPECT_EQ(t->foreground(), "sleep");
}

TEST_F(TerminalPty, DroppingTheTerminalLeavesNoProcessBehind) {
    // A foreground job, and a background job that ignores hang-ups.
    auto t = start("(trap '' HUP; exec sleep 31) & sleep 32");
    ASSERT_TRUE(eventually([&] { return foreground_now(*t) == "sleep"; }));
    pid_t child = *t->child_pid();
    ASSERT_TRUE(eventually([&] { return session_members(child).size() >= 3; }));
    std::vector<pid_t> members = session_members(child);
    t.reset();
    EXPECT_TRUE(eventually([&] { return !exists(child); })) << "the child was not reaped";
    for (pid_t p : members) EXPECT_TRUE(eventually([&] { return !alive(p); })) << "process " << p << " survived";
}

TEST_F(TerminalPty, EndOfOutputMarksTheTerminalExited) {
    setenv("SHELL", "/bin/sh", 1);
    auto t = start("exit 0");
    EXPECT_TRUE(eventually([&] { return t->exited(); }));
    EXPECT_FALSE(t->running());
    // The reader marks the exit before it asks for the frame that shows it.
    EXPECT_TRUE(eventually([&] { return repaints_.load() > 0; }));
}

TEST_F(TerminalPty, AProgramThatPrintsAndEndsAtOnceIsSeenEnding) {
    // Its last output and its end reach the reader together: the end must not be missed.
    setenv("SHELL", "/bin/sh", 1);
    std::vector<std::unique_ptr<Terminal>> terminals;
    for (int i = 0; i < 40; ++i) terminals.push_back(start("printf 'last words %d' " + std::to_string(i) + "; exit 0"));
    eventually([&] {
        for (auto& t : terminals)
            if (!t->exited()) return false;
        return true;
    });
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(terminals[i]->exited()) << i;
        EXPECT_NE(terminals[i]->screen_text().find("last words " + std::to_string(i)), std::string::npos)
            << terminals[i]->screen_text();
    }
}

TEST_F(TerminalPty, FailedStartShowsTheRedLine) {
    const std::string bad_shell = (home_ / "shell").string();
    testing_support::put_unrunnable(home_, "shell", testing_support::Unrunnable::BadInterpreter);
    // The project folder there but no folder, below a file, and out of reach (a link to itself).
    const std::string file = testing_support::write_file(home_ / "afile", "").string();
    const std::filesystem::path loop = home_ / "loop";
    std::filesystem::create_symlink(loop.filename(), loop);
    struct Case {
        std::string shell, cwd, error;
    } cases[] = {
        {"/bin/bash", "/qm/missing/folder", "the project folder is missing: /qm/missing/folder"},
        {"/bin/bash", file, "the project folder is not a folder: " + file},
        {"/bin/bash", file + "/sub", "the project folder is missing: " + file + "/sub"},
        {"/bin/bash", loop.string(),
         "the project folder can't be reached (Too many levels of symbolic links): " + loop.string()},
        {"/qm/no/shell", home_.string(), "/qm/no/shell: No such file or directory"},
        // There and not runnable: said as such, with why.
        {bad_shell, home_.string(),
         bad_shell + " can't be run: it asks for the interpreter /qm/no/such/interpreter, which is missing"},
    };
    for (const auto& c : cases) {
        setenv("SHELL", c.shell.c_str(), 1);
        auto t = Terminal::spawn("claude", c.cwd, nullptr);
        EXPECT_EQ(t->start_error(), c.error);
        EXPECT_TRUE(t->exited());
        EXPECT_FALSE(t->has_process());
        EXPECT_EQ(t->screen_text().substr(0, t->screen_text().find('\n')), "Could not start: " + c.error);
        EXPECT_EQ(t->lock_screen()->cell(0, 0).fg, Color::indexed(1));
    }
}

}  // namespace
}  // namespace term
