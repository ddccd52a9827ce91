// The command lines that start a tab's agent.
#include <gtest/gtest.h>

#include "app/agent_guard.h"
#include "context/context.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/terminal.h"

using app::TabKind;

namespace {

// The session id every tab from tab() carries. It is 36 characters of hex and hyphens, so it
// passes the check that drops a malformed id.
const std::string kId = "11111111-2222-4333-8444-555555555555";
// The conversation a forked tab resumes; it differs from kId only in its first group, so the
// expected lines show which id goes where.
const std::string kFork = "aaaaaaaa-2222-4333-8444-555555555555";

// Each test gets its own temporary home, so transcripts and settings never leak between tests.
struct Launch : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;
    std::unique_ptr<app::Quillmesh> q = app.start();

    // The folder is /srv/<name>, the default folder transcript() writes for. The name is the first
    // half of the remote-control label "web · Claude 1".
    app::Project project(const std::string& name = "web") {
        app::Project p = app::Project::for_folder("/srv/" + name);
        p.name = name;
        return p;
    }
    app::Tab tab(TabKind kind, const std::string& title, std::optional<std::string> session = std::nullopt) {
        app::Tab t;
        t.id = 7;
        t.kind = kind;
        t.title = title;
        t.session_id = std::move(session);
        return t;
    }
    // A one-line transcript for the id. Its existence is what turns the tab's --session-id into
    // --resume in the cases below.
    void transcript(const std::string& id, const std::string& folder = "/srv/web") {
        testing_support::write_file(*context::sessions_dir(folder) / (id + ".jsonl"), "{}\n");
    }
};

}  // namespace

TEST_F(Launch, ClaudeLines) {
    auto p = project();
    struct Case {
        const char* what;
        std::function<void(app::Settings&, app::Tab&)> setup;
        std::string line;
    } cases[] = {
        {"new session", [](auto&, auto&) {}, "claude --session-id " + kId + " --remote-control 'web \u00b7 Claude 1'"},
        {"resume once the transcript exists", [&](auto&, auto&) { transcript(kId); },
         "claude --resume " + kId + " --remote-control 'web \u00b7 Claude 1'"},
        {"no resume: no session flag for an existing transcript",
         [&](auto& s, auto&) {
             // A transcript exists, yet with resume off no session flag appears at all: neither
             // --resume nor --session-id.
             transcript(kId);
             s.resume = false;
         },
         "claude --remote-control 'web \u00b7 Claude 1'"},
        {"fork",
         [&](auto&, auto& t) {
             // A fork resumes the parent (kFork), forks it, and gives the new conversation the
             // tab's own id (kId).
             transcript(kFork);
             t.fork_of = kFork;
         },
         "claude --resume " + kFork + " --fork-session --session-id " + kId +
             " --remote-control 'web \u00b7 Claude 1'"},
        {"user picks the session",
         [](auto& s, auto&) {
             // The surrounding spaces are trimmed. --continue picks the conversation itself, so no
             // session id is added.
             s.claude_args = " --continue ";
             s.remote_control = false;
         },
         "claude --continue"},
        {"model and effort",
         [](auto& s, auto&) {
             // The model is trimmed but otherwise passed through unquoted, brackets and dot
             // included.
             s.default_model = " claude-x[1m].5 ";
             s.default_effort = "high";
             s.remote_control = false;
         },
         "claude --session-id " + kId + " --model claude-x[1m].5 --effort high"},
        {"user's --model wins; bad effort skipped",
         [](auto& s, auto&) {
             // The user's --model=opus in claude_args keeps the default model off the line, and
             // "very-high" is not an accepted effort, so it is dropped.
             s.default_model = "opus";
             s.claude_args = "--model=opus";
             s.default_effort = "very-high";
             s.remote_control = false;
         },
         "claude --session-id " + kId + " --model=opus"},
        {"model with a space is skipped",
         [](auto& s, auto&) {
             // A model containing a space is left out rather than quoted.
             s.default_model = "op us";
             s.remote_control = false;
         },
         "claude --session-id " + kId},
        {"first prompt quoted, option-like prompt not an option",
         [](auto& s, auto& t) {
             // The prompt is single-quoted with a leading space, so "--help" cannot be read as an
             // option. Its own quote becomes '\''.
             t.first_prompt = "--help me; it's";
             s.remote_control = false;
         },
         "claude --session-id " + kId + " ' --help me; it'\\''s'"},
        {"prompt and model left out when resuming",
         [&](auto& s, auto& t) {
             // When resuming, the first prompt and the default model are both left out, since the
             // conversation already has them.
             transcript(kId);
             t.first_prompt = "x";
             s.default_model = "opus";
             s.remote_control = false;
         },
         "claude --resume " + kId},
        {"a blank command is claude",
         [](auto& s, auto&) {
             s.claude_cmd = "  ";
             s.remote_control = false;
         },
         "claude --session-id " + kId},
        {"a malformed id starts no session",
         [](auto& s, auto& t) {
             // An id that is not UUID-shaped gives no session flag, so "--dangerous" never reaches
             // the line.
             t.session_id = "--dangerous";
             s.remote_control = false;
         },
         "claude"},
    };
    // Each case first wipes ~/.claude under the temporary home and resets the settings, so one
    // case's transcript cannot change the next case's line.
    for (const auto& c : cases) {
        std::filesystem::remove_all(home.home() / ".claude");
        q->settings = app::Settings{};
        app::Tab t = tab(TabKind::Claude, "Claude 1", kId);
        c.setup(q->settings, t);
        EXPECT_EQ(q->launch_command(p, t), c.line) << c.what;
    }
}

// The user's own argument that picks the conversation is the only one on the line, whatever the
// tab holds: two would leave claude to choose one of them.
TEST_F(Launch, TheUsersOwnSessionFlagStandsAlone) {
    auto p = project();
    const std::string other = "99999999-2222-4333-8444-555555555555";
    // Long, short and "=" forms of every flag that picks a conversation. Each is crossed with
    // three tab states below, 21 checks in all.
    const std::string picks[] = {"--resume " + other, "-r " + other,   "--resume=" + other, "--continue",
                                 "-c",                "--session-id " + other, "--session-id=" + other};
    struct Tab {
        const char* what;
        std::function<void(app::Tab&)> setup;
    } tabs[] = {
        {"its conversation exists", [&](auto&) { transcript(kId); }},
        {"a fork not started yet",
         [&](auto& t) {
             transcript(kFork);
             t.fork_of = kFork;
         }},
        {"a conversation not written yet", [](auto&) {}},
    };
    for (const auto& args : picks)
        for (const auto& c : tabs) {
            std::filesystem::remove_all(home.home() / ".claude");
            q->settings = app::Settings{};
            q->settings.remote_control = false;
            q->settings.claude_args = args;
            app::Tab t = tab(TabKind::Claude, "Claude 1", kId);
            c.setup(t);
            // Whatever the tab holds (an existing transcript, a pending fork, nothing yet), the
            // line is exactly "claude " plus the user's arguments.
            EXPECT_EQ(q->launch_command(p, t), "claude " + args) << c.what;
        }
    // --fork-session picks none: it forks the conversation the tab resumes.
    q->settings = app::Settings{};
    q->settings.remote_control = false;
    q->settings.claude_args = "--fork-session";
    transcript(kId);
    // With --fork-session alone, the tab's own --resume stays and the user's flag follows it.
    EXPECT_EQ(q->launch_command(p, tab(TabKind::Claude, "Claude 1", kId)), "claude --resume " + kId + " --fork-session");
}

TEST_F(Launch, RemoteControlName) {
    // A zero-width space, a control byte and a right-to-left override are all removed, leaving " ·
    // " between an empty name and an empty title.
    app::Tab t = tab(TabKind::Claude, "\u200b\x01");
    auto p = project("\u202e");
    EXPECT_EQ(q->launch_command(p, t), "claude --remote-control ' \u00b7 '");
    p.name = std::string(300, 'a');
    std::string line = q->launch_command(p, t);
    // A 300-character name is cut to 128 bytes; the cut also drops the separator and the title.
    EXPECT_EQ(line, "claude --remote-control '" + std::string(128, 'a') + "'");
}

TEST_F(Launch, CodexAndShellLines) {
    auto p = project();
    app::Tab codex = tab(TabKind::Codex, "Codex 1");
    q->settings.codex_model = "gpt-5.1-codex";
    q->settings.codex_effort = "high";
    codex.first_prompt = "go";
    // Codex takes -m and -c model_reasoning_effort=…, and its prompt is quoted without the leading
    // space Claude gets.
    EXPECT_EQ(q->launch_command(p, codex), "codex -m gpt-5.1-codex -c model_reasoning_effort=high 'go'");
    q->settings.codex_model = "bad model";
    q->settings.codex_effort = "hi-gh";
    // A model with a space and an effort with a hyphen are both dropped. A shell tab has no
    // command line at all.
    EXPECT_EQ(q->launch_command(p, codex), "codex 'go'");
    EXPECT_EQ(q->launch_command(p, tab(TabKind::Shell, "Terminal 1")), "");
}

TEST_F(Launch, ScreenshotModeStartsNothing) {
    // Starting with a screenshot path means ensure_started must leave any tab without a running
    // process.
    auto shot = app.start(std::string(home.root() / "x.png"));
    if (!shot->projects.empty()) {
        shot->ensure_started(0, 0);
        EXPECT_TRUE(shot->projects[0].tabs.empty() || shot->projects[0].tabs[0].terminal == nullptr ||
                    !shot->projects[0].tabs[0].terminal->has_process());
    }
}

// Which command lines get the check that their tool is installed.
TEST(AgentGuard, OnlyPlainProgramsOfAgentTabsInKnownShells) {
    struct Case {
        std::string line;
        TabKind kind;
        std::string shell;
        std::optional<std::string> program;
        bool guarded;
    } cases[] = {
        {"claude --session-id x", TabKind::Claude, "/bin/bash", "claude", true},
        {"  /opt/tools/codex -m o3", TabKind::Codex, "/usr/bin/fish", "/opt/tools/codex", true},
        {"~/bin/claude", TabKind::Claude, "/bin/zsh", "~/bin/claude", true},
        {"claude", TabKind::Claude, "/bin/tcsh", "claude", false},  // another syntax
        {"", TabKind::Shell, "/bin/bash", std::nullopt, false},
        {"FOO=1 claude", TabKind::Claude, "/bin/bash", std::nullopt, false},
        {"$(evil) claude", TabKind::Claude, "/bin/bash", std::nullopt, false},
        {"-x", TabKind::Claude, "/bin/bash", std::nullopt, false},
    };
    // agent_program yields the first word only when it is a plain program (a bare name, an
    // absolute path or a ~ path); env assignments, substitutions and options give nullopt.
    for (const Case& c : cases) {
        EXPECT_EQ(app::agent_program(c.line), c.program) << c.line;
        const std::string got = app::run_if_installed(c.line, c.kind, c.shell);
        // Unguarded lines (a shell tab, an unknown shell such as tcsh, or no plain program) come
        // back unchanged.
        if (!c.guarded) {
            EXPECT_EQ(got, c.line) << c.line;
            continue;
        }
        // A guarded line checks the program with command -v; when it is missing, /bin/sh runs the
        // quoted message instead. The original line runs after "; ".
        EXPECT_TRUE(got.starts_with("command -v " + *c.program + " >/dev/null 2>&1 || exec /bin/sh -c '")) << got;
        EXPECT_TRUE(got.ends_with("; " + c.line)) << got;
    }
}
