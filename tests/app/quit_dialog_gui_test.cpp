// The quit and close-project questions in whole frames.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "context/context.h"
#include "support/app_frames.h"
#include "support/eventually.h"

using testing_support::AppFrames;

namespace {

struct QuitDialog : ::testing::Test {
    // commands() returns the window's recorded commands by reference, so a test can clear them
    // between steps.
    AppFrames f{false};
    std::vector<std::string>& commands() { return f.app.window.commands; }
    void close_box() {
        f.q->on_close_request();  // what the shell does when the window's close box is pressed
        // Two frames let the dialog that the request opens be drawn and take keys.
        f.frames(2);
    }
};

}  // namespace

// With a dialog to answer, the close request is first refused ("cancel_close"). Enter then
// confirms, since no tab runs, and sends "close".
TEST_F(QuitDialog, EnterQuitsWhenNoTabRuns) {
    f.project_with({app::TabKind::Claude});
    close_box();
    EXPECT_TRUE(f.q->quit_dialog);
    EXPECT_EQ(commands(), std::vector<std::string>{"cancel_close"});
    f.key(GLFW_KEY_ENTER, {});
    EXPECT_FALSE(f.q->quit_dialog);
    EXPECT_TRUE(f.q->quit_confirmed);
    EXPECT_EQ(commands().back(), "close");

    // The next close request is let through.
    commands().clear();
    // Once quit_confirmed is set, the close request passes without the window being sent any
    // command.
    f.q->on_close_request();
    EXPECT_TRUE(commands().empty());
}

// The question tells only what is true of what is open: no tab, nothing comes back; no Claude
// conversation among the tabs, none is promised.
TEST_F(QuitDialog, SaysWhatComesBackOfWhatIsOpen) {
    const std::string all = "Your tabs come back next time, with their Claude conversations.";
    const std::string tabs = "Your tabs come back next time.";
    const std::string id = "11111111-2222-4333-8444-555555555555";
    struct Case {
        const char* what;
        std::function<void()> setup;
        std::optional<std::string> said;
    } cases[] = {
        {"no project", [] {}, std::nullopt},
        {"an open project without tabs", [&] { f.project_with({}); }, std::nullopt},
        {"a terminal", [&] { f.project_with({app::TabKind::Shell}); }, tabs},
        {"a Claude tab whose conversation was not written yet",
         [&] { f.project_with({app::TabKind::Claude}).tabs[0].session_id = id; }, tabs},
        {"a Claude tab with its conversation",
         [&] {
             // A conversation counts only when the tab's session_id has a matching .jsonl file in
             // the project's sessions folder; the case before it has the id but no file, and gets
             // the shorter sentence.
             f.project_with({app::TabKind::Shell, app::TabKind::Claude}).tabs[1].session_id = id;
             testing_support::write_file(*context::sessions_dir(f.q->projects[0].path) / (id + ".jsonl"), "{}\n");
         },
         all},
        {"resume off",
         [&] {
             f.q->settings.resume = false;
             f.project_with({app::TabKind::Shell});
         },
         std::nullopt},
        {"tabs of a closed project only",
         [&] {
             // The closed project's tabs are not counted, and the open project has none, so
             // nothing is promised.
             f.project_with({app::TabKind::Shell}).closed = true;
             f.project_with({});
         },
         std::nullopt},
    };
    // Each case starts from no projects, resume on and no .claude folder, so a session file
    // written by an earlier case cannot leak into a later one.
    for (const auto& c : cases) {
        f.q->projects.clear();
        f.q->settings.resume = true;
        std::filesystem::remove_all(f.home.home() / ".claude");
        c.setup();
        // Stays nullopt when no sentence begins "Your tabs".
        std::optional<std::string> said;
        for (const auto& s : f.q->quit_question())
            if (s.text.starts_with("Your tabs")) said = s.text;
        EXPECT_EQ(said, c.said) << c.what;
    }
}

TEST_F(QuitDialog, EscapeCancelsAndAsksAgainNextTime) {
    f.q->settings.confirm_quit = true;
    close_box();
    f.q->settings.confirm_quit = false;  // "Don't ask again" ticked
    f.key(GLFW_KEY_ESCAPE, {});
    EXPECT_FALSE(f.q->quit_dialog);
    EXPECT_FALSE(f.q->quit_confirmed);
    // Cancelling turns confirm_quit back on, even though it was switched off while the dialog was
    // open.
    EXPECT_TRUE(f.q->settings.confirm_quit);
}

TEST_F(QuitDialog, EnterKeepsRunningTabsMinimized) {
    app::Project& p = f.project_with({app::TabKind::Shell});
    p.tabs[0].terminal = term::Terminal::spawn("sleep 100", f.home.root().string(), {});
    ASSERT_TRUE(p.tabs[0].terminal->running());
    close_box();
    f.key(GLFW_KEY_ENTER, {});
    EXPECT_FALSE(f.q->quit_dialog);
    EXPECT_FALSE(f.q->quit_confirmed);
    // A terminal still running makes Enter minimize the window rather than quit.
    EXPECT_EQ(commands().back(), "minimize");
}

TEST_F(QuitDialog, NotAskedWhenSwitchedOff) {
    f.q->settings.confirm_quit = false;
    close_box();
    EXPECT_FALSE(f.q->quit_dialog);
    // With confirmation off no dialog opens and no command is sent, so the close is not cancelled.
    EXPECT_TRUE(commands().empty());
}

TEST_F(QuitDialog, CloseProjectQuestion) {
    f.project_with({app::TabKind::Claude});
    // Index 5 points past the only project, and the dialog clears itself after one frame.
    f.q->close_project_dialog = 5;  // a project removed meanwhile
    f.frames();
    EXPECT_FALSE(f.q->close_project_dialog);

    f.q->close_project_dialog = 0;
    f.frames(2);
    f.key(GLFW_KEY_ENTER, {});  // Enter does nothing here
    // Enter leaves the close-project question open at index 0; only Escape dismisses it, and the
    // project stays open.
    EXPECT_EQ(f.q->close_project_dialog, 0u);
    f.key(GLFW_KEY_ESCAPE, {});
    EXPECT_FALSE(f.q->close_project_dialog);
    EXPECT_FALSE(f.q->projects[0].closed);
}
