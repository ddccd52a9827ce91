// The retro start menu and the "Your move" box in whole frames: every entry's choice, the ways
// the menu closes, and where OK, Later and the keys take the user.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <functional>

#include "app/doors_question.h"
#include "app/panel_layout.h"
#include "app/start_menu.h"
#include "support/app_frames.h"

using app::StartChoice;
using app::TabKind;

namespace {

// The fixture switches the theme to Doors98 and runs two frames, so the retro skin is in place
// before any test opens the menu.
struct Retro : ::testing::Test, testing_support::AppFrames {
    Retro() {
        q->settings.theme = theme::ThemeName::Doors98;
        frames(2);
    }
    gui::Rect content() const {
        const ImVec2 size = ImGui::GetIO().DisplaySize;
        return {0, 0, size.x, size.y};
    }
    // Lays the start menu out for the current display size and returns the rect of the row whose
    // entry carries this choice, skipping separators; a choice with no entry gives a default Rect.
    gui::Rect row(StartChoice choice) const {
        const app::StartMenuLayout l = app::start_menu_layout(content());
        for (std::size_t i = 0; i < app::kStartEntries.size(); ++i)
            if (!app::kStartEntries[i].separator() && app::kStartEntries[i].choice == choice) return l.rows[i];
        return {};
    }
    void click_on(const gui::Rect& r) { click((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2); }
    // The button is held down for two frames before it is released, so the menu reacts to a press
    // without waiting for the release.
    void press(float x, float y) {
        imgui.push(gui::Event::pointer_moved(x, y));
        imgui.push(gui::Event::pointer_button(gui::PointerButton::Primary, true, x, y));
        frames(2);
        imgui.push(gui::Event::pointer_button(gui::PointerButton::Primary, false, x, y));
        frames(2);
    }
    // Setting the flag and running one frame opens the menu without a click on the start button.
    void open_menu() {
        q->start_menu_open = true;
        frames(1);
    }
};

}  // namespace

TEST_F(Retro, EveryEntryClosesTheMenuAndCarriesOutItsChoice) {
    struct Case {
        StartChoice choice;
        std::function<bool(Retro&)> done;
    } cases[] = {
        {StartChoice::NewClaude, [](Retro& r) { return r.q->projects[0].tabs.back().kind == TabKind::Claude; }},
        {StartChoice::NewCodex, [](Retro& r) { return r.q->projects[0].tabs.back().kind == TabKind::Codex; }},
        {StartChoice::NewShell, [](Retro& r) { return r.q->projects[0].tabs.back().kind == TabKind::Shell; }},
        {StartChoice::FindFile, [](Retro& r) { return r.q->show_explorer; }},
        {StartChoice::SeeChanges, [](Retro& r) { return r.q->changes.open; }},
        {StartChoice::Settings, [](Retro& r) { return r.q->settings_open; }},
        {StartChoice::ShutDown, [](Retro& r) { return r.app.window.commands == std::vector<std::string>{"close"}; }},
        {StartChoice::NormalLook, [](Retro& r) { return r.q->settings.theme == theme::ThemeName::Dark; }},
    };
    // One project with no tabs is where the three new-tab entries put their tabs.
    project_with({});
    for (const Case& c : cases) {
        open_menu();
        const std::size_t tabs = q->projects[0].tabs.size();
        click_on(row(c.choice));
        EXPECT_FALSE(q->start_menu_open) << int(c.choice);
        EXPECT_TRUE(c.done(*this)) << int(c.choice);
        // Only choices that the enum orders at or before NewShell are expected to add exactly one
        // tab; every other entry leaves the count unchanged.
        EXPECT_EQ(q->projects[0].tabs.size(), tabs + (c.choice <= StartChoice::NewShell)) << int(c.choice);
        // Closing the settings and the changes view again makes each case start from the same
        // state.
        q->settings_open = false;
        q->changes.open = false;
    }
    EXPECT_FALSE(q->theme().retro);  // the normal look is applied on the next frame
}

TEST_F(Retro, APressOutsideClosesTheMenuButNotOneInTheStartButtonsCorner) {
    // strip is the vertical middle of the taskbar along the bottom of the content.
    const float strip = content().y1 - app::kTaskbarHeight / 2;
    struct Case {
        const char* where;
        float x, y;
        bool stays_open;
    } cases[] = {
        {"inside the menu, off any entry", 10, content().y1 - 100, true},
        {"the corner beside the start button", 81, strip, true},
        {"the taskbar further right", 83, strip, false},
        {"the central area", 700, 400, false},
        {"just above the menu", 100, app::start_menu_layout(content()).menu.y0 - 1, false},
    };
    // The taskbar presses at x 81 and x 83 fall on either side of the edge of the corner kept
    // beside the start button.
    for (const Case& c : cases) {
        open_menu();
        press(c.x, c.y);
        EXPECT_EQ(q->start_menu_open, c.stays_open) << c.where;
    }
}

TEST_F(Retro, EscapeOrTheStartButtonClosesTheMenu) {
    open_menu();
    // Escape is sent as a key press while the menu is open.
    key(GLFW_KEY_ESCAPE, {});
    EXPECT_FALSE(q->start_menu_open);

    open_menu();
    click(40, content().y1 - 16);  // the start button toggles it, the corner rule keeps out of the way
    EXPECT_FALSE(q->start_menu_open);
}

namespace {

// Project "one" with one Claude tab is active and maximized, and project "two" is closed. The note
// names the Codex tab of "two", whose id is kept in asking.
struct Question : Retro {
    std::uint64_t asking = 0;
    Question() {
        project_with({TabKind::Claude}, "one");
        app::Project& two = project_with({TabKind::Claude, TabKind::Codex}, "two");
        asking = two.tabs[1].id;
        two.closed = true;
        q->active = 0;
        q->maximized = q->projects[0].tabs[0].id;
        q->your_move_note = std::pair{std::string("two · tab"), asking};
        frames(1);
    }
    app::DoorsQuestionLayout box() const { return app::doors_question_layout(content()); }
    // Answering the note must clear it and reopen project two as the active one, with the asking
    // tab selected and focus requested. The maximized tab of project one must be cleared.
    void expect_went_to_the_tab() {
        EXPECT_FALSE(q->your_move_note);
        EXPECT_FALSE(q->projects[1].closed);
        EXPECT_EQ(q->active, 1u);
        EXPECT_EQ(q->projects[1].active_tab, 1u);
        EXPECT_EQ(q->focus_request, asking);
        EXPECT_FALSE(q->maximized);
    }
    void expect_left_alone() {
        EXPECT_FALSE(q->your_move_note);
        EXPECT_TRUE(q->projects[1].closed);
        EXPECT_EQ(q->active, 0u);
        EXPECT_TRUE(q->maximized);
    }
};

}  // namespace

TEST_F(Question, OkOpensTheProjectAgainAndFocusesTheAskingTab) {
    click_on(box().ok);
    expect_went_to_the_tab();
}

TEST_F(Question, EnterIsOk) {
    key(GLFW_KEY_ENTER, {});
    expect_went_to_the_tab();
}

// Escape is queued before Enter in the same frame, and the expected result is still the one that
// OK gives.
TEST_F(Question, OkWinsOverEscapeInTheSameFrame) {
    imgui.push(gui::Event::key_event(GLFW_KEY_ESCAPE, true, {}));
    imgui.push(gui::Event::key_event(GLFW_KEY_ENTER, true, {}));
    frames(2);
    expect_went_to_the_tab();
}

TEST_F(Question, LaterTheCloseBoxAndEscapeOnlyDismissIt) {
    for (int way = 0; way < 3; ++way) {
        // Each way of dismissing clears the note, so it is set again before every attempt.
        q->your_move_note = std::pair{std::string("two · tab"), asking};
        frames(1);
        if (way == 0) click_on(box().later);
        if (way == 1) click_on(box().close);
        if (way == 2) key(GLFW_KEY_ESCAPE, {});
        expect_left_alone();
    }
}

// Window 0 is the settings and window 1 is the palette. The keys go to the open window, and
// afterwards the note and the closed project must be untouched.
TEST_F(Question, KeysMeantForTheSettingsOrThePaletteAreNoAnswer) {
    for (int window = 0; window < 2; ++window) {
        (window == 0 ? q->settings_open : q->palette.open) = true;
        frames(2);
        // Enter in the open palette runs its first command, which may well change the scene.
        if (window == 0) key(GLFW_KEY_ENTER, {});
        key(GLFW_KEY_ESCAPE, {});
        // Both windows are shut, whatever state the keys left them in, before the note is checked.
        q->settings_open = q->palette.open = false;
        frames(2);
        EXPECT_TRUE(q->your_move_note) << window;
        EXPECT_TRUE(q->projects[1].closed) << window;
    }
}

TEST_F(Question, OkForATabThatClosedMeanwhileOnlyClearsTheNote) {
    // Pointing the note at id 999 stands for a tab that closed meanwhile. OK then finds no tab to
    // go to, so it only clears the note.
    q->your_move_note->second = 999;
    click_on(box().ok);
    expect_left_alone();
}

TEST_F(Question, LeavingTheRetroSkinTurnsTheNoteIntoTheNotice) {
    // After two frames in a non-retro theme, the note is gone and its text has moved into the
    // notice, with "Your move · " before it and " is asking you something" after it.
    q->settings.theme = theme::ThemeName::Sky;
    frames(2);
    EXPECT_FALSE(q->your_move_note);
    ASSERT_TRUE(q->notice);
    EXPECT_EQ(q->notice->text, "Your move · two · tab is asking you something");
}
