// The palette over the whole program: its list for the current state, how the examples rank
// in it, its keys in whole frames, and what the chosen commands do.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "palette/match.h"
#include "palette/palette.h"
#include "support/app_frames.h"

using app::Cmd;
using app::TabKind;
using gui::Event;

namespace {

// The fixture is the whole app in frames: q, imgui, key(), click(), frames() and project_with()
// come from AppFrames.
struct Palette : ::testing::Test, testing_support::AppFrames {
    // Labels and scores of the kept items, best first.
    std::vector<std::pair<std::string, int>> ranked(const char* query) {
        // The list is built from the app's current state on each call, so it follows projects and
        // tabs added since.
        app::Commands list = q->palette_commands();
        std::vector<std::pair<std::string, int>> out;
        for (const palette::Match& m : palette::rank(query, list.items))
            out.emplace_back(list.items[m.index].label, m.score);
        return out;
    }
    // The list is static so the returned pointer outlives the call; each call overwrites it, so
    // only the pointer from the last call can be used.
    const palette::Item* item(const std::string& label) {
        static app::Commands list;
        list = q->palette_commands();
        auto it = std::find_if(list.items.begin(), list.items.end(), [&](auto& i) { return i.label == label; });
        return it == list.items.end() ? nullptr : &*it;
    }
    // Runs the command directly, without a frame, and returns the actions it queued; they are not
    // run.
    app::Actions run(Cmd command) {
        app::Actions actions;
        q->run_command(command, actions);
        return actions;
    }
    // Super+K, with 'k' as the typed character.
    void open_palette() { key(GLFW_KEY_K, {.super = true}, 'k'); }
};

using Ranked = std::vector<std::pair<std::string, int>>;

}  // namespace

TEST_F(Palette, TheExampleQueriesRankAsExpected) {
    app::Project& p = project_with({TabKind::Claude, TabKind::Shell});
    const std::string tab1 = "Tab: " + p.tabs[0].display_title(), tab2 = "Tab: " + p.tabs[1].display_title();
    // Three "New ..." labels tie at 1200; a looser match such as "Terminal text bigger" is still
    // kept, far lower.
    Ranked news = ranked("new");
    ASSERT_GE(news.size(), 3u);
    EXPECT_EQ(Ranked(news.begin(), news.begin() + 3),
              (Ranked{{"New Claude agent", 1200}, {"New Codex agent", 1200}, {"New terminal", 1200}}));
    EXPECT_NE(std::find(news.begin(), news.end(), std::pair<std::string, int>{"Terminal text bigger", 124}),
              news.end());

    Ranked tabs = ranked("tab");
    ASSERT_GE(tabs.size(), 9u);
    EXPECT_EQ(Ranked(tabs.begin(), tabs.begin() + 9), (Ranked{{"Tabs: one agent at a time", 1200},
                                                              {tab1, 1200},
                                                              {tab2, 1200},
                                                              {"Fork tab (copy its conversation)", 1195},
                                                              {"Next tab", 1195},
                                                              {"Close tab", 1194},
                                                              {"Rename tab", 1193},
                                                              {"Previous tab", 1191},
                                                              {"Chat View on or off (Claude tabs)", 1172}}));
    for (auto kept : Ranked{{"Terminal text bigger", 204}, {"Make this pane big / back", 196}})
        EXPECT_NE(std::find(tabs.begin(), tabs.end(), kept), tabs.end()) << kept.first;

    // Both words must match: only one label has them, at 600.
    EXPECT_EQ(ranked("grid agent"), (Ranked{{"Grid: every agent at once", 600}}));
    // "ntrm" is not a word of any label, only letters in order, and still finds "New terminal".
    Ranked ntrm = ranked("ntrm");
    EXPECT_NE(std::find(ntrm.begin(), ntrm.end(), std::pair<std::string, int>{"New terminal", 268}), ntrm.end());
    EXPECT_TRUE(ranked("zzz").empty());
}

TEST_F(Palette, TheListFollowsTheProjectsAndTabs) {
    // With no project the list starts with the sidebar command and has no "Go to tab" or "Go to
    // project" entries.
    app::Commands none = q->palette_commands();
    ASSERT_FALSE(none.items.empty());
    EXPECT_EQ(none.items[0].label, "Show or hide the sidebar");
    for (const palette::Item& i : none.items) EXPECT_NE(i.group, "Go to tab") << i.label;
    for (const palette::Item& i : none.items) EXPECT_NE(i.group, "Go to project") << i.label;

    // Ten tabs: only the first nine get Super with a digit, the tenth gets no keys; the "−" in the
    // text-size cap is the minus sign, not a hyphen.
    project_with(std::vector<TabKind>(10, TabKind::Shell), "alpha");
    const std::string tenth = "Tab: " + q->projects[0].tabs[9].display_title();
    struct Case {
        std::string label;
        std::vector<std::string> caps;
    } cases[] = {
        {"New Claude agent", {"Super", "T"}},
        {"New Codex agent", {"Alt", "Super", "T"}},
        {"Next tab", {"Shift", "Super", "]"}},
        {"Mark everything as read", {"Shift", "Esc"}},
        {"Terminal text smaller", {"Super", "−"}},
        {"Restart this agent", {}},
        {"Tab: " + q->projects[0].tabs[0].display_title(), {"Super", "1"}},
        {"Tab: " + q->projects[0].tabs[8].display_title(), {"Super", "9"}},
        {tenth, {}},
        {"Project: alpha", {"Ctrl", "1"}},
        {"Skin: Doors 98", {}},
        {"Settings: Appearance", {"Super", ","}},
        {"Settings: Voice call", {}},
        {"Quit Quillmesh", {"Super", "Q"}},
    };
    for (const auto& c : cases) {
        const palette::Item* i = item(c.label);
        ASSERT_TRUE(i) << c.label;
        EXPECT_EQ(i->keys, c.caps) << c.label;
    }
}

// The message box is asked for the keys, yet typing goes to the palette's query only; Enter then
// runs the top match, "New terminal", which adds a Shell tab.
TEST_F(Palette, TypingReachesTheSearchAndEnterRunsTheCommand) {
    app::Project& p = project_with({TabKind::Claude});
    q->focus_request = p.tabs[0].id;
    q->compose_focus = true;
    open_palette();
    ASSERT_TRUE(q->palette.open);
    imgui.push(Event::text_event("ntrm"));
    frames();
    EXPECT_EQ(q->palette.query, "ntrm");
    EXPECT_EQ(q->projects[0].tabs[0].message.utf8(), "");  // nothing went to the message box

    key(GLFW_KEY_ENTER, {});
    EXPECT_FALSE(q->palette.open);
    ASSERT_EQ(q->projects[0].tabs.size(), 2u);
    EXPECT_EQ(q->projects[0].tabs[1].kind, TabKind::Shell);
    EXPECT_EQ(q->projects[0].tabs[0].message.utf8(), "");
}

TEST_F(Palette, ArrowsMoveTheSelectionTypingPutsItBackOnTop) {
    project_with({TabKind::Claude});
    open_palette();
    // Up from row 0 wraps to the last row; two Downs then go last → 0 → 1.
    key(GLFW_KEY_UP, {});
    EXPECT_EQ(q->palette.selected, q->palette_commands().items.size() - 1);  // wrapped to the last
    key(GLFW_KEY_DOWN, {});
    key(GLFW_KEY_DOWN, {});
    EXPECT_EQ(q->palette.selected, 1u);
    // Any typing puts the selection back on row 0.
    imgui.push(Event::text_event("e"));
    frames();
    EXPECT_EQ(q->palette.selected, 0u);

    key(GLFW_KEY_ESCAPE, {});
    EXPECT_FALSE(q->palette.open);
    EXPECT_EQ(q->projects[0].tabs.size(), 1u);
}

// Text and Enter arrive in one frame: Enter must act on the list filtered by "ntrm", or the blank
// list's first row would run.
TEST_F(Palette, EnterInTheSameFrameAsTheTextPicksFromTheNewList) {
    project_with({TabKind::Claude});
    open_palette();
    imgui.push(Event::text_event("ntrm"));
    imgui.push(Event::key_event(GLFW_KEY_ENTER, true, {}));
    imgui.push(Event::key_event(GLFW_KEY_ENTER, false, {}));
    frames(2);
    EXPECT_FALSE(q->palette.open);
    ASSERT_EQ(q->projects[0].tabs.size(), 2u);
    EXPECT_EQ(q->projects[0].tabs[1].kind, TabKind::Shell);  // not the blank list's first row
}

// With no row left, Enter runs nothing and the palette stays open.
TEST_F(Palette, NothingMatchingMeansEnterDoesNothing) {
    project_with({TabKind::Claude});
    open_palette();
    imgui.push(Event::text_event("zzz"));
    frames();
    key(GLFW_KEY_ENTER, {});
    EXPECT_TRUE(q->palette.open);
    EXPECT_EQ(q->projects[0].tabs.size(), 1u);
}

// Grid view is on and the keys are on the Shell tab: tab commands go to that tab, not to the
// active one.
TEST_F(Palette, CommandsActOnTheTargetTab) {
    app::Project& p = project_with({TabKind::Claude, TabKind::Shell, TabKind::Claude});
    const std::uint64_t first = p.tabs[0].id, shell = p.tabs[1].id, last = p.tabs[2].id;
    p.grid = true;
    q->focus_request = shell;

    app::Actions a = run(Cmd::MessageBox{});
    EXPECT_TRUE(q->find_tab(shell)->compose);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(std::get<app::Action::FocusCompose>(a[0].kind).tab, shell);

    a = run(Cmd::Restart{});
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(std::get<app::Action::Restart>(a[0].kind).tab, shell);

    run(Cmd::ToggleBig{});
    EXPECT_EQ(q->maximized, shell);
    a = run(Cmd::GoToTab{last});
    EXPECT_FALSE(q->maximized);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(std::get<app::Action::FocusTerminal>(a[0].kind).tab, last);

    q->projects[0].active_tab = 0;
    // From index 0, a step back wraps to index 2, which also gets the keys.
    run(Cmd::SwitchTab{-1});  // wraps to the last
    EXPECT_EQ(q->projects[0].active_tab, 2u);
    EXPECT_EQ(q->focus_request, last);

    // With no tab asked for the keys, CloseTab closes the first tab on screen, the first Claude
    // tab.
    q->focus_request.reset();  // no focus: the first tab on screen
    run(Cmd::CloseTab{});
    ASSERT_EQ(q->projects[0].tabs.size(), 2u);
    EXPECT_EQ(q->find_tab(first), nullptr);
}

// No project: tab commands give no actions, project index 3 is out of range, and switching tabs
// adds nothing.
TEST_F(Palette, ATabCommandWithoutATargetDoesNothing) {
    for (Cmd c : {Cmd(Cmd::Restart{}), Cmd(Cmd::MessageBox{}), Cmd(Cmd::Fork{}), Cmd(Cmd::CloseTab{})})
        EXPECT_TRUE(run(c).empty());
    EXPECT_TRUE(run(Cmd::GoToProject{3}).empty());
    run(Cmd::SwitchTab{+1});
    EXPECT_TRUE(q->projects.empty());
}

TEST_F(Palette, ViewsProjectsSkinsAndSettings) {
    project_with({TabKind::Claude}, "alpha");
    project_with({TabKind::Claude}, "beta");
    q->projects[0].closed = true;
    q->maximized = q->projects[1].tabs[0].id;

    // Board turns the canvas on and grid off, and ends the maximized pane; Grid reverses the two
    // flags.
    run(Cmd::SetView{Cmd::View::Board});
    EXPECT_TRUE(q->projects[1].canvas);
    EXPECT_FALSE(q->projects[1].grid);
    EXPECT_FALSE(q->maximized);
    run(Cmd::SetView{Cmd::View::Grid});
    EXPECT_FALSE(q->projects[1].canvas);
    EXPECT_TRUE(q->projects[1].grid);

    // Going to a closed project reopens it and gives its first tab the keys.
    run(Cmd::GoToProject{0});
    EXPECT_EQ(q->active, 0u);
    EXPECT_FALSE(q->projects[0].closed);
    EXPECT_EQ(q->focus_request, q->projects[0].tabs[0].id);

    run(Cmd::SetSkin{theme::ThemeName::Paper});
    EXPECT_EQ(q->settings.theme, theme::ThemeName::Paper);
    run(Cmd::OpenSettings{app::SettingsPage::Updates});
    EXPECT_TRUE(q->settings_open);
    EXPECT_EQ(q->settings_page, app::SettingsPage::Updates);

    // At 24 a step up leaves the size at 24, while a step down gives 23.
    q->settings.term_size = 24;
    run(Cmd::TextSize{+1.0f});
    EXPECT_EQ(q->settings.term_size, 24);
    run(Cmd::TextSize{-1.0f});
    EXPECT_EQ(q->settings.term_size, 23);
}

// With confirm_quit on, Quit only opens the dialog; with it off, Quit is confirmed at once.
TEST(PaletteQuit, AsksFirstWhenTheSettingSaysSo) {
    testing_support::AppFrames f(false);
    f.q->settings.confirm_quit = true;
    app::Actions actions;
    f.q->run_command(Cmd::Quit{}, actions);
    EXPECT_TRUE(f.q->quit_dialog);
    EXPECT_FALSE(f.q->quit_confirmed);

    f.q->quit_dialog = false;
    f.q->settings.confirm_quit = false;
    f.q->run_command(Cmd::Quit{}, actions);
    EXPECT_TRUE(f.q->quit_confirmed);
}

TEST_F(Palette, AClickChoosesItsRowAClickOutsideChoosesNothing) {
    project_with({TabKind::Claude});
    open_palette();
    imgui.push(Event::text_event("ntrm"));  // "New terminal" heads the list, no group headings
    frames(2);
    const gui::Rect search = palette::search_row_rect({0, 0, 1440, 900});
    // The first row starts 8 below the search row and is 34 high, so +17 is its middle.
    click(search.x0 + 200, search.y1 + 8 + 17);
    EXPECT_FALSE(q->palette.open);
    ASSERT_EQ(q->projects[0].tabs.size(), 2u);
    EXPECT_EQ(q->projects[0].tabs[1].kind, TabKind::Shell);

    open_palette();
    // A click outside the palette closes it and runs nothing: still two tabs.
    click(60, 880);
    EXPECT_FALSE(q->palette.open);
    EXPECT_EQ(q->projects[0].tabs.size(), 2u);
}

TEST_F(Palette, APointerMovedOverARowSelectsIt) {
    project_with({TabKind::Claude});
    open_palette();
    imgui.push(Event::text_event("tab"));  // no group headings
    frames(2);
    const gui::Rect search = palette::search_row_rect({0, 0, 1440, 900});
    // The second row's middle: the first row's 34, the style's item spacing, then half of 34.
    const float second = search.y1 + 8 + 34 + ImGui::GetStyle().ItemSpacing.y + 17;
    // The pointer starts outside the window, so the next move over the row is a real move.
    imgui.push(Event::pointer_moved(search.x0 + 200, 880));  // from outside the window
    frames();
    imgui.push(Event::pointer_moved(search.x0 + 200, second));
    frames(2);
    EXPECT_EQ(q->palette.selected, 1u);
    // Down goes on from the row the pointer chose, 1 to 2; the still pointer does not take it
    // back.
    key(GLFW_KEY_DOWN, {});  // the keys go on from there; the still pointer changes nothing
    EXPECT_EQ(q->palette.selected, 2u);
}
