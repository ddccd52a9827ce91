// The shortcut pass in whole frames: what each shortcut does to the model, which tab it acts on,
// and what stops it.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "gui/focus.h"
#include "support/app_frames.h"

using app::TabKind;
using gui::Modifiers;

namespace {

// Super alone, Shift+Super and Alt+Super: with T they pick the three tab kinds, and the shifted
// set also drives the maximize and tab-step keys below.
constexpr Modifiers kCmd{.super = true};
constexpr Modifiers kShiftCmd{.shift = true, .super = true};
constexpr Modifiers kOptCmd{.alt = true, .super = true};

// The fixture's q, key(), frames(), imgui, app and project_with() all come from AppFrames, and
// each key() is played through whole frames.
struct Shortcuts : ::testing::Test, testing_support::AppFrames {};

}  // namespace

// Each case starts a new project with no tabs, so the last project holds exactly the one tab the
// key made, and that tab's id becomes the focus request.
TEST_F(Shortcuts, NewTabKeysMakeOneTabOfTheirKind) {
    struct Case {
        Modifiers mods;
        TabKind kind;
    } cases[] = {{kCmd, TabKind::Claude}, {kShiftCmd, TabKind::Shell}, {kOptCmd, TabKind::Codex}};
    for (const auto& c : cases) {
        project_with({});
        key(GLFW_KEY_T, c.mods, 't');
        const app::Project& p = q->projects.back();
        ASSERT_EQ(p.tabs.size(), 1u);
        EXPECT_EQ(p.tabs[0].kind, c.kind);
        EXPECT_EQ(q->focus_request, p.tabs[0].id);
    }
}

// With no project, the Shift and Alt variants of ⌘T leave the project list empty instead of making
// one.
TEST_F(Shortcuts, WithoutAProjectNoTabIsMade) {
    key(GLFW_KEY_T, kShiftCmd, 't');
    key(GLFW_KEY_T, kOptCmd, 't');
    EXPECT_TRUE(q->projects.empty());
}

// First the focused first tab is closed, which leaves the second at the front. Then, with focus
// cleared and the third maximized, ⌘W takes the maximized pane and also clears maximized, so only
// the second is left.
TEST_F(Shortcuts, CloseTakesTheFocusedTabElseTheFirstOnScreen) {
    app::Project& p = project_with({TabKind::Claude, TabKind::Claude, TabKind::Claude});
    std::uint64_t first = p.tabs[0].id, second = p.tabs[1].id, third = p.tabs[2].id;
    q->focus_request = first;
    key(GLFW_KEY_W, kCmd, 'w');
    ASSERT_EQ(q->projects[0].tabs.size(), 2u);
    EXPECT_EQ(q->projects[0].tabs[0].id, second);

    q->focus_request.reset();
    q->maximized = third;  // a big pane and no focus: the big pane is what shows
    key(GLFW_KEY_W, kCmd, 'w');
    ASSERT_EQ(q->projects[0].tabs.size(), 1u);
    EXPECT_EQ(q->projects[0].tabs[0].id, second);
    EXPECT_FALSE(q->maximized);
}

// In the grid, tab 1 is active but tab 0 is focused. ⇧⌘2 maximizes the focused tab and makes it
// the active one, and a second press turns maximize off.
TEST_F(Shortcuts, MaximizeTogglesTheFocusedTab) {
    app::Project& p = project_with({TabKind::Claude, TabKind::Shell});
    p.grid = true;
    p.active_tab = 1;
    std::uint64_t claude = p.tabs[0].id;
    q->focus_request = claude;
    key(GLFW_KEY_2, kShiftCmd, '2');
    EXPECT_EQ(q->maximized, claude);
    EXPECT_EQ(q->projects[0].active_tab, 0u);  // the big tab, and not the second as ⌘2 would choose
    key(GLFW_KEY_2, kShiftCmd, '2');
    EXPECT_FALSE(q->maximized);
}

// F2 opens the rename with the tab's display title as its draft, and the "hi" already typed stays
// in the message box. Shift+Escape does not close the box; plain Escape does, and the keys go to
// the tab's terminal widget.
TEST_F(Shortcuts, F2RenamesInsteadOfTypingAndEscapeStillReachesTheMessageBox) {
    app::Project& p = project_with({TabKind::Claude});
    std::uint64_t id = p.tabs[0].id;
    q->focus_request = id;
    q->compose_focus = true;
    imgui.push(gui::Event::text_event("hi"));
    frames();
    key(GLFW_KEY_F2, {});
    const app::Tab& tab = q->projects[0].tabs[0];
    EXPECT_EQ(tab.rename, tab.display_title());
    EXPECT_EQ(tab.message.utf8(), "hi");

    q->projects[0].tabs[0].rename.reset();  // the rename field would take the next Escape itself
    key(GLFW_KEY_ESCAPE, {.shift = true});  // marks things read, leaves the box alone
    EXPECT_TRUE(q->compose_focus);
    key(GLFW_KEY_ESCAPE, {});
    EXPECT_FALSE(q->compose_focus);
    EXPECT_TRUE(gui::Focus::of_current().has(gui::widget_id("term", id)));
}

// ⌘E turns a shell tab's box on and routes the keys there, so the typed "ls" lands in the message.
// A second ⌘E routes the keys back to the terminal while the box stays shown.
TEST_F(Shortcuts, MessageBoxKeyMovesTheKeysThereAndBack) {
    app::Project& p = project_with({TabKind::Shell});
    std::uint64_t id = p.tabs[0].id;
    q->focus_request = id;
    gui::Focus::of_current().request(gui::widget_id("term", id));  // the terminal had been clicked

    key(GLFW_KEY_E, kCmd, 'e');
    EXPECT_TRUE(q->projects[0].tabs[0].compose);  // a shell's box is shown on demand
    EXPECT_EQ(q->key_route(), app::KeyRoute::Compose);
    imgui.push(gui::Event::text_event("ls"));
    frames();
    EXPECT_EQ(q->projects[0].tabs[0].message.utf8(), "ls");

    key(GLFW_KEY_E, kCmd, 'e');
    EXPECT_EQ(q->key_route(), app::KeyRoute::Terminal);
    EXPECT_TRUE(q->projects[0].tabs[0].compose);
}

// With a range of 9 to 24, 23 goes to 24 and a further ⌘= stays at 24, and ⌘- at 9 stays at 9. A
// value already above the range, 26, is not pulled down by ⌘=.
TEST_F(Shortcuts, TerminalTextSizeStaysWithinNineAndTwentyFour) {
    q->settings.term_size = 23;
    key(GLFW_KEY_EQUAL, kCmd, '=');
    EXPECT_EQ(q->settings.term_size, 24);
    key(GLFW_KEY_EQUAL, kCmd, '=');
    EXPECT_EQ(q->settings.term_size, 24);
    q->settings.term_size = 9;
    key(GLFW_KEY_MINUS, kCmd, '-');
    EXPECT_EQ(q->settings.term_size, 9);
    q->settings.term_size = 26;  // a hand-edited file: bigger does not make it smaller
    key(GLFW_KEY_EQUAL, kCmd, '=');
    EXPECT_EQ(q->settings.term_size, 26);
}

// Three tabs with the first maximized: ⇧⌘{ from index 0 wraps to 2 and the big pane follows it,
// and ⇧⌘} from 2 wraps back to 0.
TEST_F(Shortcuts, TabStepsWrapAroundAndKeepTheBigPane) {
    app::Project& p = project_with({TabKind::Claude, TabKind::Claude, TabKind::Claude});
    std::uint64_t last = p.tabs[2].id;
    q->maximized = p.tabs[0].id;
    key(GLFW_KEY_LEFT_BRACKET, kShiftCmd, '{');
    EXPECT_EQ(q->projects[0].active_tab, 2u);
    EXPECT_EQ(q->focus_request, last);
    EXPECT_EQ(q->maximized, last);  // the big pane shows the tab stepped to
    key(GLFW_KEY_RIGHT_BRACKET, kShiftCmd, '}');
    EXPECT_EQ(q->projects[0].active_tab, 0u);
    EXPECT_EQ(q->maximized, q->projects[0].tabs[0].id);
}

// Ctrl+1 and ⌘2 arrive in the same frames. Project one is reopened and made active, its only tab
// gets the focus and maximize is cleared, while project two's active tab stays at 0. Later ⌘3 past
// one tab and Ctrl+9 past two projects change nothing.
TEST_F(Shortcuts, AProjectDigitWinsOverATabDigitInTheSameFrame) {
    project_with({TabKind::Claude}, "one");
    q->projects[0].closed = true;
    app::Project& two = project_with({TabKind::Claude, TabKind::Claude, TabKind::Claude}, "two");
    two.active_tab = 0;
    q->maximized = two.tabs[0].id;
    imgui.push(gui::Event::key_event(GLFW_KEY_1, true, {.ctrl = true}, '1'));
    imgui.push(gui::Event::key_event(GLFW_KEY_2, true, kCmd, '2'));
    frames(2);
    EXPECT_EQ(q->active, 0u);
    EXPECT_FALSE(q->projects[0].closed);
    EXPECT_EQ(q->focus_request, q->projects[0].tabs[0].id);
    EXPECT_FALSE(q->maximized);
    EXPECT_EQ(q->projects[1].active_tab, 0u);

    key(GLFW_KEY_3, kCmd, '3');  // out of range in the first project
    EXPECT_EQ(q->projects[0].active_tab, 0u);
    key(GLFW_KEY_9, {.ctrl = true}, '9');
    EXPECT_EQ(q->active, 0u);
}

// With the palette open, its search field takes the text and ⌘T makes no tab. ⇧⌘D opens the
// changes window on the project's path, and while that is open only ⇧⌘D acts. Once both are
// closed, ⌘T makes a tab again.
TEST_F(Shortcuts, ThePaletteAndTheChangesWindowHoldBackTheOthers) {
    project_with({TabKind::Claude});
    key(GLFW_KEY_K, kCmd, 'k');
    ASSERT_TRUE(q->palette.open);
    imgui.push(gui::Event::text_event("x"));  // its search field has the keys
    frames();
    EXPECT_EQ(q->palette.query, "x");
    key(GLFW_KEY_T, kCmd, 't');
    EXPECT_EQ(q->projects[0].tabs.size(), 1u);

    key(GLFW_KEY_D, kShiftCmd, 'd');  // read while the palette is open
    ASSERT_TRUE(q->changes.open);
    EXPECT_EQ(q->changes.dir, q->projects[0].path);
    key(GLFW_KEY_K, kCmd, 'k');  // nothing but ⇧⌘D while the changes window is open
    EXPECT_TRUE(q->palette.open);
    key(GLFW_KEY_D, kShiftCmd, 'd');
    EXPECT_FALSE(q->changes.open);
    key(GLFW_KEY_K, kCmd, 'k');
    EXPECT_FALSE(q->palette.open);
    key(GLFW_KEY_T, kCmd, 't');
    EXPECT_EQ(q->projects[0].tabs.size(), 2u);
}

// Shift+Escape clears unseen_finish in every project, not only the one shown. ⌘P shows the
// explorer and, a frame later, its finder. ⌘G sets grid on projects[1], the project added last. ⌘H
// sends "minimize" to the window.
TEST_F(Shortcuts, PanelAndWindowFlags) {
    app::Project& p = project_with({TabKind::Claude});
    p.tabs[0].unseen_finish = true;
    project_with({TabKind::Claude}, "other").tabs[0].unseen_finish = true;

    key(GLFW_KEY_ESCAPE, {.shift = true});
    EXPECT_FALSE(q->projects[0].tabs[0].unseen_finish);
    EXPECT_FALSE(q->projects[1].tabs[0].unseen_finish);
    key(GLFW_KEY_B, kCmd, 'b');
    EXPECT_TRUE(q->hide_sidebar);
    key(GLFW_KEY_COMMA, kCmd, ',');
    EXPECT_TRUE(q->settings_open);
    key(GLFW_KEY_COMMA, kCmd, ',');  // the window in front held the others back; its own key closes it
    EXPECT_FALSE(q->settings_open);
    key(GLFW_KEY_E, kShiftCmd, 'e');
    EXPECT_TRUE(q->show_explorer);
    key(GLFW_KEY_E, kShiftCmd, 'e');
    EXPECT_FALSE(q->show_explorer);
    key(GLFW_KEY_P, kCmd, 'p');
    EXPECT_TRUE(q->show_explorer);
    frames();
    EXPECT_TRUE(q->explorer.search_active);  // the panel took the request: its finder holds the keys
    key(GLFW_KEY_G, kCmd, 'g');
    EXPECT_TRUE(q->projects[1].grid);
    key(GLFW_KEY_H, kCmd, 'h');
    EXPECT_EQ(app.window.commands, std::vector<std::string>{"minimize"});
}

// Built without the fixture. With confirm_quit on, ⌘Q opens the question and sends the window
// nothing. With it off, the quit is confirmed at once and "close" is sent.
TEST(ShortcutsQuit, AsksFirstUnlessTurnedOff) {
    testing_support::AppFrames f(false);
    f.key(GLFW_KEY_Q, kCmd, 'q');
    EXPECT_TRUE(f.q->quit_dialog);
    EXPECT_TRUE(f.app.window.commands.empty());

    // The question is cleared first, so the second press starts with no question open in front.
    f.q->quit_dialog = false;
    f.q->settings.confirm_quit = false;
    f.key(GLFW_KEY_Q, kCmd, 'q');
    EXPECT_FALSE(f.q->quit_dialog);
    EXPECT_TRUE(f.q->quit_confirmed);
    EXPECT_EQ(f.app.window.commands, std::vector<std::string>{"close"});
}
