// Keys and tab commands reach only a tab on screen. On an empty project's page, on a closed
// project's page and behind a window in front of the tabs nothing is typed into, closed, renamed,
// forked or made big in a tab that is not shown; a tab made or chosen by keyboard, or by a
// notification, takes the keys from the field that held them, a rename field left open among them.
// On the board, keys at the current card panned out of view bring it back.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "app/board/view_math.h"
#include "app/grid_layout.h"
#include "app/palette_command.h"
#include "app/panel_layout.h"
#include "app/sidebar_model.h"
#include "app/topbar_layout.h"
#include "support/app_frames.h"
#include "support/eventually.h"
#include "support/temp_home.h"

namespace {

using app::TabKind;

const gui::Modifiers kSuper{.super = true};
const gui::Modifiers kShiftSuper{.shift = true, .super = true};

// "site" with two real shells, the second shown and holding the keys, and "empty" with no tab.
struct ShownKeys {
    std::vector<std::uint64_t> clicked;  // notifications clicked since the last frame
    testing_support::AppFrames f;
    std::map<std::uint64_t, std::string> typed;  // what reached each tab's shell

    ShownKeys() : f(false, 1440, 900, clicks()) {
        app::Project& site = f.project_with({TabKind::Shell, TabKind::Shell}, "site");
        for (app::Tab& tab : site.tabs) tab.terminal.reset();  // started by the frame, as at a start
        site.active_tab = 1;
        f.q->focus_request = site.tabs[1].id;
        f.project_with({}, "empty");
        for (const app::Project& p : f.q->projects) std::filesystem::create_directories(p.path);
        f.q->active = 0;
        f.frames(3);
        for (app::Tab& tab : site_tabs()) observe(tab);
    }
    app::Services clicks() {
        app::Services s = testing_support::TestApp().services();  // the frames set their own clock
        s.take_clicks = [this] { return std::exchange(clicked, {}); };
        return s;
    }
    std::vector<app::Tab>& site_tabs() { return f.q->projects[0].tabs; }
    // Beside the sidebar.
    static gui::Rect central() {
        return app::panel_rects({0, 0, 1440, 900}, {false, 224.0f, std::nullopt, app::topbar_row_height(true)})
            .central;
    }
    // Pane i of site's grid.
    gui::Rect grid_pane(std::size_t i) { return app::grid_rects(site_tabs().size(), central())[i]; }
    // Tab i's card on site's board.
    gui::Rect card(std::size_t i) {
        const app::Tab& tab = site_tabs()[i];
        for (const app::board::CardSave& c : f.q->projects[0].board.cards)
            if (c.id == tab.id) return app::board::card_rect(central(), f.q->projects[0].board, c, app::Quillmesh::card_chrome(tab));
        return {};
    }
    // The tab's title in state.json as it is now on disk.
    std::string saved_title(std::uint64_t id) {
        f.q->wait_for_saves();
        const auto state = app::read_state(testing_support::read_file(f.home.data() / "state.json"));
        if (!state) return "(no state)";
        for (const app::ProjectSave& p : state->projects)
            for (const app::TabSave& t : p.tabs)
                if (t.id == id) return t.title;
        return "(not saved)";
    }
    void observe(app::Tab& tab) {
        EXPECT_TRUE(tab.terminal && tab.terminal->has_process());
        if (tab.terminal)
            tab.terminal->set_input_observer([this, id = tab.id](std::string_view bytes) { typed[id] += bytes; });
    }
    void type(const std::string& text) {
        f.imgui.push(gui::Event::text_event(text));
        f.frames(2);
    }
    // Typing, then every key aimed at the current tab.
    void every_key() {
        type("x");
        f.key(GLFW_KEY_W, kSuper, U'w');
        f.key(GLFW_KEY_F2, {});
        type("y");
        f.key(GLFW_KEY_D, kSuper, U'd');
        f.key(GLFW_KEY_2, kShiftSuper, U'2');
        f.key(GLFW_KEY_E, kSuper, U'e');
        f.key(GLFW_KEY_W, kSuper, U'w');
    }
    // Nothing of it reached a tab of "site".
    void site_untouched(const std::string& how) {
        ASSERT_EQ(site_tabs().size(), 2u) << how;
        for (const app::Tab& tab : site_tabs()) {
            EXPECT_EQ(typed[tab.id], "") << how;
            EXPECT_FALSE(tab.rename) << how;
            EXPECT_FALSE(tab.compose) << how;
        }
        EXPECT_FALSE(f.q->notice) << how;  // a fork of a shell tab would say it cannot
        EXPECT_FALSE(f.q->maximized) << how;
    }
};

TEST(ShownKeys, OnAnEmptyProjectsPageNoKeyReachesTheTabShownBefore) {
    struct Case {
        const char* how;
        std::function<void(app::Quillmesh&)> go;  // from "site" to "empty"
    } cases[] = {
        {"Ctrl+2", nullptr},
        {"a click on its row",
         [](app::Quillmesh& q) {
             app::SidebarRequests r;
             r.select_project = 1;
             q.run_sidebar_requests(r);
         }},
        {"the palette's Project: empty",
         [](app::Quillmesh& q) {
             app::Actions actions;
             q.run_command(app::Cmd::GoToProject{1}, actions);
         }},
        {"its folder opened again", [](app::Quillmesh& q) { q.add_project(q.projects[1].path); }},
    };
    for (const auto& c : cases) {
        ShownKeys rig;
        const std::uint64_t shown = rig.site_tabs()[1].id;
        if (c.go)
            c.go(*rig.f.q);
        else
            rig.f.key(GLFW_KEY_2, {.ctrl = true}, U'2');
        rig.f.frames(2);
        ASSERT_EQ(rig.f.q->active, 1u) << c.how;
        EXPECT_FALSE(rig.f.q->focus_request) << c.how;
        rig.every_key();
        rig.site_untouched(c.how);

        // Back on "site", the keys are where they were.
        rig.f.key(GLFW_KEY_1, {.ctrl = true}, U'1');
        rig.type("z");
        EXPECT_EQ(rig.typed[shown], "z") << c.how;
    }
}

TEST(ShownKeys, OnAClosedProjectsPageSuperWClosesNoneOfItsTabs) {
    ShownKeys rig;
    rig.f.q->close_project(0);  // "Close project" in its dialog: the tabs stay, stopped
    rig.f.frames(2);
    for (int i = 0; i < 3; ++i) rig.f.key(GLFW_KEY_W, kSuper, U'w');
    rig.f.key(GLFW_KEY_F2, {});
    ASSERT_EQ(rig.site_tabs().size(), 2u);
    for (const app::Tab& tab : rig.site_tabs()) EXPECT_FALSE(tab.rename);
}

TEST(ShownKeys, ATerminalMadeWhileTheFinderHoldsTheKeysTakesThem) {
    ShownKeys rig;
    rig.f.key(GLFW_KEY_P, kSuper, U'p');
    rig.f.frames();
    ASSERT_TRUE(rig.f.q->explorer.search_active);
    rig.f.key(GLFW_KEY_T, kShiftSuper, U't');
    rig.f.frames(2);
    ASSERT_EQ(rig.site_tabs().size(), 3u);
    app::Tab& made = rig.site_tabs().back();
    rig.observe(made);
    rig.type("ls");
    EXPECT_EQ(rig.typed[made.id], "ls");
    EXPECT_EQ(rig.f.q->explorer.query, "");
    EXPECT_FALSE(rig.f.q->explorer.search_active);
}

// A grid pane's big button on a pane that did not hold the keys: the big pane takes them.
TEST(ShownKeys, TheKeysFollowAPaneMadeBig) {
    ShownKeys rig;
    rig.f.q->projects[0].grid = true;
    rig.f.frames(2);
    const std::uint64_t first = rig.site_tabs()[0].id, second = rig.site_tabs()[1].id;
    app::Actions big{app::Action::ToggleBig{first}};
    rig.f.q->run_actions(big);
    rig.f.frames(2);
    rig.type("a");
    EXPECT_EQ(rig.typed[first], "a");
    EXPECT_EQ(rig.typed[second], "");
}

// F2, a name typed, then the person goes elsewhere without Enter or Escape: the keys go where they
// were sent, not into the field, and the rename ends with the name as typed.
TEST(ShownKeys, ARenameLeftOpenEndsAndTheKeysGoWhereThePersonWent) {
    struct Case {
        const char* how;
        bool grid;
        std::function<void(ShownKeys&)> leave;
        std::size_t keys_to;  // the site tab that the next typing reaches
    } cases[] = {
        {"Ctrl+2 and back with Ctrl+1", false,
         [](ShownKeys& rig) {
             rig.f.key(GLFW_KEY_2, {.ctrl = true}, U'2');
             rig.f.key(GLFW_KEY_1, {.ctrl = true}, U'1');
         },
         1},
        {"Shift+Super+T and back with Super+2", false,
         [](ShownKeys& rig) {
             rig.f.key(GLFW_KEY_T, kShiftSuper, U't');
             rig.f.key(GLFW_KEY_2, kSuper, U'2');
         },
         1},
        {"Super+1 in the grid", true, [](ShownKeys& rig) { rig.f.key(GLFW_KEY_1, kSuper, U'1'); }, 0},
        {"a click on the other pane of the grid", true,
         [](ShownKeys& rig) {
             const gui::Rect other = rig.grid_pane(0);
             rig.f.click((other.x0 + other.x1) / 2, (other.y0 + other.y1) / 2);
         },
         0},
    };
    for (const auto& c : cases) {
        ShownKeys rig;
        rig.f.q->projects[0].grid = c.grid;
        rig.f.frames(2);
        rig.f.key(GLFW_KEY_F2, {});  // renames the second tab, which holds the keys
        rig.f.key(GLFW_KEY_A, {.ctrl = true}, U'a');
        rig.f.imgui.push(gui::Event::key_event(GLFW_KEY_LEFT_CONTROL, false, {}));
        rig.type("notes");
        ASSERT_EQ(rig.site_tabs()[1].rename, "notes") << c.how;

        c.leave(rig);
        rig.type("ls");
        rig.f.key(GLFW_KEY_ENTER, {});
        const app::Tab& went = rig.site_tabs()[c.keys_to];
        EXPECT_EQ(rig.typed[went.id], "ls\r") << c.how;
        const app::Tab& renamed = rig.site_tabs()[1];
        EXPECT_FALSE(renamed.rename) << c.how;
        EXPECT_EQ(renamed.display_title(), "notes") << c.how;
    }
}

// F2, a new name typed, then without Enter the person goes to another tab or project, or quits:
// the tab has the name at once, in the strip and the sidebar though its pane is drawn no more,
// and state.json has it by the next save, the quit's at the latest.
TEST(ShownKeys, ANameLeftTypedInAPaneNoLongerShownIsTheTabsAtOnce) {
    struct Case {
        const char* how;
        std::function<void(ShownKeys&)> leave;
        bool saves;  // the way out saves the state by itself
    } cases[] = {
        {"Super+1", [](ShownKeys& rig) { rig.f.key(GLFW_KEY_1, kSuper, U'1'); }, false},
        {"Ctrl+2, to the project without tabs", [](ShownKeys& rig) { rig.f.key(GLFW_KEY_2, {.ctrl = true}, U'2'); },
         true},
        {"Shift+Super+T", [](ShownKeys& rig) { rig.f.key(GLFW_KEY_T, kShiftSuper, U't'); }, true},
        {"Super+Q", nullptr, false},
    };
    for (const auto& c : cases) {
        ShownKeys rig;
        rig.f.q->settings.confirm_quit = false;
        const std::uint64_t id = rig.site_tabs()[1].id;
        rig.f.key(GLFW_KEY_F2, {});
        rig.type("Renamed one");
        ASSERT_EQ(rig.site_tabs()[1].rename, "Renamed one") << c.how;

        if (c.leave) {
            c.leave(rig);
            ASSERT_TRUE(rig.f.q->focused_tab() != id) << c.how;
            EXPECT_FALSE(rig.site_tabs()[1].rename) << c.how;
            const auto& drawn = rig.f.q->drawn_facts().tabs;
            const auto it = std::find_if(drawn.begin(), drawn.end(), [&](const auto& t) { return t.id == id; });
            ASSERT_NE(it, drawn.end()) << c.how;
            EXPECT_EQ(it->title, "Renamed one") << c.how;
            if (c.saves) {
                EXPECT_EQ(rig.saved_title(id), "Renamed one") << c.how;
            }
        } else {
            rig.f.key(GLFW_KEY_Q, kSuper, U'q');
        }
        rig.f.q->on_exit();
        EXPECT_EQ(rig.saved_title(id), "Renamed one") << c.how;
    }
}

TEST(ShownKeys, ANotificationClickedWhileTheFinderHoldsTheKeysHandsThemToItsTab) {
    ShownKeys rig;
    const std::uint64_t first = rig.site_tabs()[0].id;
    rig.f.key(GLFW_KEY_P, kSuper, U'p');
    rig.f.frames();
    ASSERT_TRUE(rig.f.q->explorer.search_active);
    rig.type("zz");
    rig.clicked = {first};
    rig.f.frames(2);
    ASSERT_EQ(rig.f.q->projects[0].active_tab, 0u);
    rig.type("ls");
    EXPECT_EQ(rig.typed[first], "ls");
    EXPECT_EQ(rig.f.q->explorer.query, "zz");
    EXPECT_FALSE(rig.f.q->explorer.search_active);
}

// Settings, the path typed where no folder chooser could be shown, and the questions in front of
// the tabs hold the keys: no shortcut acts on a tab or a project behind them and no typing reaches
// a shell. What answers the window still works: Super+Q asks above it, Escape or Super+, closes
// it, and then the keys are where they were.
TEST(ShownKeys, NoShortcutActsBehindAWindowInFrontOfTheTabs) {
    const auto escape = [](ShownKeys& rig) { rig.f.key(GLFW_KEY_ESCAPE, {}); };
    struct Case {
        const char* window;
        std::function<void(ShownKeys&)> open;
        std::function<bool(const app::Quillmesh&)> is_open;
        std::function<void(ShownKeys&)> close;  // none: Escape to the quit question closed it
    } cases[] = {
        {"Settings", [](ShownKeys& rig) { rig.f.key(GLFW_KEY_COMMA, kSuper, U','); },
         [](const app::Quillmesh& q) { return q.settings_open; },
         [](ShownKeys& rig) { rig.f.key(GLFW_KEY_COMMA, kSuper, U','); }},
        {"the typed path of Super+O",
         [](ShownKeys& rig) {
             rig.f.q->action_services.folder_chooser = (rig.f.home.root() / "no-zenity").string();
             rig.f.key(GLFW_KEY_O, kSuper, U'o');
             ASSERT_TRUE(testing_support::eventually([&] {
                 rig.f.frames();
                 return rig.f.q->typed_pick.has_value();
             }));
         },
         [](const app::Quillmesh& q) { return q.typed_pick.has_value(); }, escape},
        {"the close-project question",
         [](ShownKeys& rig) {
             app::SidebarRequests r;
             r.close_project = 0;
             rig.f.q->run_sidebar_requests(r);
         },
         [](const app::Quillmesh& q) { return q.close_project_dialog.has_value(); }, escape},
        {"the quit question", [](ShownKeys& rig) { rig.f.key(GLFW_KEY_Q, kSuper, U'q'); },
         [](const app::Quillmesh& q) { return q.quit_dialog; }, nullptr},
    };
    struct Press {
        int code;
        gui::Modifiers mods;
        char32_t logical;
    } const behind[] = {
        {GLFW_KEY_W, kSuper, U'w'},          {GLFW_KEY_1, kSuper, U'1'},
        {GLFW_KEY_2, {.ctrl = true}, U'2'},  {GLFW_KEY_T, kSuper, U't'},
        {GLFW_KEY_T, kShiftSuper, U't'},     {GLFW_KEY_F2, {}, 0},
        {GLFW_KEY_RIGHT_BRACKET, kShiftSuper, U'}'}, {GLFW_KEY_LEFT_BRACKET, kShiftSuper, U'{'},
        {GLFW_KEY_D, kSuper, U'd'},          {GLFW_KEY_2, kShiftSuper, U'2'},
        {GLFW_KEY_E, kSuper, U'e'},          {GLFW_KEY_G, kSuper, U'g'},
        {GLFW_KEY_K, kSuper, U'k'},          {GLFW_KEY_D, kShiftSuper, U'd'},
        {GLFW_KEY_E, kShiftSuper, U'e'},     {GLFW_KEY_B, kSuper, U'b'},
        {GLFW_KEY_EQUAL, kSuper, U'='},      {GLFW_KEY_ESCAPE, {.shift = true}, 0},
    };
    for (const auto& c : cases) {
        ShownKeys rig;
        const std::uint64_t shown = rig.site_tabs()[1].id;
        rig.site_tabs()[0].unseen_finish = true;
        const int term_size = rig.f.q->settings.term_size;
        c.open(rig);
        rig.f.frames(2);
        ASSERT_TRUE(c.is_open(*rig.f.q)) << c.window;

        for (const Press& p : behind) rig.f.key(p.code, p.mods, p.logical);
        rig.type("x");
        EXPECT_TRUE(c.is_open(*rig.f.q)) << c.window;
        rig.site_untouched(c.window);
        const app::Quillmesh& q = *rig.f.q;
        EXPECT_EQ(q.projects.size(), 2u) << c.window;
        EXPECT_EQ(q.active, 0u) << c.window;
        EXPECT_EQ(q.projects[0].active_tab, 1u) << c.window;
        EXPECT_FALSE(q.projects[0].closed || q.projects[0].grid || q.projects[0].canvas) << c.window;
        EXPECT_TRUE(rig.site_tabs()[0].unseen_finish) << c.window;
        EXPECT_FALSE(q.palette.open || q.changes.open || q.show_explorer || q.hide_sidebar) << c.window;
        EXPECT_EQ(q.settings.term_size, term_size) << c.window;
        EXPECT_EQ(q.settings_open, std::string_view(c.window) == "Settings") << c.window;

        rig.f.key(GLFW_KEY_Q, kSuper, U'q');  // asks above the window
        ASSERT_TRUE(q.quit_dialog) << c.window;
        rig.f.key(GLFW_KEY_ESCAPE, {});  // answers the question only
        EXPECT_FALSE(q.quit_dialog) << c.window;
        if (c.close) {
            ASSERT_TRUE(c.is_open(q)) << c.window;
            c.close(rig);
        }
        EXPECT_FALSE(c.is_open(q)) << c.window;
        rig.type("z");
        EXPECT_EQ(rig.typed[shown], "z") << c.window;
        EXPECT_EQ(rig.site_tabs().size(), 2u) << c.window;
    }
}

// Grid of three, the third the active tab: a button in the second's header, then Super+Shift+]
// shows the third; a big pane stays big.
TEST(ShownKeys, TheTabStepCountsFromAPaneMadeBigOrRestartedWithItsButton) {
    struct Case {
        const char* button;
        int slot;  // from the right: ✕ ⤢ ↻
        bool big;
    } cases[] = {{"⤢", 1, true}, {"↻", 2, false}};
    for (const auto& c : cases) {
        ShownKeys rig;
        rig.f.q->projects[0].grid = true;
        rig.f.key(GLFW_KEY_T, kShiftSuper, U't');
        ASSERT_EQ(rig.site_tabs().size(), 3u);
        rig.observe(rig.site_tabs()[2]);
        const std::uint64_t second = rig.site_tabs()[1].id, third = rig.site_tabs()[2].id;
        const gui::Rect pane = rig.grid_pane(1);
        rig.f.click(pane.x1 - 6 - 26.0f * float(c.slot) - 12, pane.y0 + 15);
        ASSERT_EQ(rig.f.q->focus_request, second) << c.button;
        ASSERT_EQ(rig.f.q->maximized == second, c.big) << c.button;

        rig.f.key(GLFW_KEY_RIGHT_BRACKET, kShiftSuper, U'}');
        EXPECT_EQ(rig.f.q->focus_request, third) << c.button;
        EXPECT_EQ(rig.f.q->maximized == third, c.big) << c.button;
        rig.type("a");
        EXPECT_EQ(rig.typed[third], "a") << c.button;
    }
}

}  // namespace

namespace {

// Site on its board with a third shell: the keys on the first card, the third card past the right
// edge of the view.
struct OnTheBoard : ShownKeys {
    OnTheBoard() {
        f.q->projects[0].canvas = true;
        f.frames(2);
        f.key(GLFW_KEY_T, kShiftSuper, U't');
        observe(site_tabs().at(2));
        f.key(GLFW_KEY_1, kSuper, U'1');
        board().pan = {40, 40};
        board().zoom = 0.75f;
        f.frames(2);
    }
    app::board::BoardSave& board() { return f.q->projects[0].board; }
    // A drag on the empty board below the cards, by dx.
    void drag_background(float dx) {
        const gui::Rect a = central();
        const float x = a.x0 + 600, y = a.y0 + 500;  // below the cards, above the map
        f.imgui.push(gui::Event::pointer_moved(x, y));
        f.imgui.push(gui::Event::pointer_button(gui::PointerButton::Primary, true, x, y));
        f.frames(2);
        f.imgui.push(gui::Event::pointer_moved(x + dx, y));
        f.frames(2);
        f.imgui.push(gui::Event::pointer_button(gui::PointerButton::Primary, false, x + dx, y));
        f.frames(2);
    }
};

bool shows(const gui::Rect& r, const gui::Rect& in) { return r.x0 < in.x1 && in.x0 < r.x1 && r.y0 < in.y1 && in.y0 < r.y1; }

}  // namespace

// A card chosen by keyboard, the palette or a notification comes into view, above the mini map and
// the control bar at the bottom of the board, with the focus: what is typed runs in a shell on
// screen.
TEST(ShownKeys, ACardChosenOffTheBoardsViewComesIntoViewWithTheKeys) {
    struct Case {
        const char* how;
        std::function<void(OnTheBoard&)> choose;
    } cases[] = {
        {"Super+3", [](OnTheBoard& rig) { rig.f.key(GLFW_KEY_3, kSuper, U'3'); }},
        {"the tab step back from the first", [](OnTheBoard& rig) { rig.f.key(GLFW_KEY_LEFT_BRACKET, kShiftSuper, U'{'); }},
        {"the palette's Tab: …",
         [](OnTheBoard& rig) {
             app::Actions actions;
             rig.f.q->run_command(app::Cmd::GoToTab{rig.site_tabs()[2].id}, actions);
             rig.f.q->run_actions(actions);
             rig.f.frames(2);
         }},
        {"a notification click",
         [](OnTheBoard& rig) {
             rig.clicked = {rig.site_tabs()[2].id};
             rig.f.frames(2);
         }},
    };
    for (const auto& c : cases) {
        OnTheBoard rig;
        const std::uint64_t first = rig.site_tabs()[0].id, third = rig.site_tabs()[2].id;
        const gui::Rect area = rig.central();
        ASSERT_FALSE(shows(rig.card(2), area)) << c.how;
        ASSERT_EQ(rig.f.q->focused_tab(), first) << c.how;

        c.choose(rig);
        const gui::Rect r = rig.card(2);
        EXPECT_TRUE(r.x0 >= area.x0 && r.y0 >= area.y0 && r.x1 <= area.x1 && r.y1 <= area.y1 - 140)
            << c.how << ": " << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1;
        EXPECT_EQ(rig.f.q->focused_tab(), third) << c.how;
        rig.type("ls");
        EXPECT_EQ(rig.typed[third], "ls") << c.how;
        EXPECT_EQ(rig.typed[first], "") << c.how;
    }
}

// Panned by hand, a card keeps the keys while any of it shows. Panned out of view it keeps them
// too: what is typed at it brings it back into view by the least pan, and every key reaches it.
TEST(ShownKeys, OnTheBoardKeysAtACardPannedAwayBringItBackAndReachIt) {
    OnTheBoard rig;
    const std::uint64_t first = rig.site_tabs()[0].id;
    const gui::Rect area = rig.central();
    rig.type("echo AAA");

    rig.drag_background(-300);
    ASSERT_TRUE(shows(rig.card(0), area));
    ASSERT_LT(rig.card(0).x0, area.x0);
    rig.type("BBB");
    EXPECT_LT(rig.card(0).x0, area.x0);  // partly shown is in view: nothing moves

    rig.drag_background(-400);
    ASSERT_FALSE(shows(rig.card(0), area));
    rig.type("CCC");
    const gui::Rect back = rig.card(0);
    EXPECT_TRUE(back.x0 >= area.x0 && back.y0 >= area.y0 && back.x1 <= area.x1 && back.y1 <= area.y1 - 140)
        << back.x0 << "," << back.y0 << " " << back.x1 << "," << back.y1;
    EXPECT_LE(back.x0, area.x0 + 16 + 1);  // the least pan: in at the edge it left by, with a margin

    rig.drag_background(-400);
    rig.drag_background(-400);
    ASSERT_FALSE(shows(rig.card(0), area));
    rig.type("DDD");
    rig.f.key(GLFW_KEY_ENTER, {});
    EXPECT_EQ(rig.typed[first], "echo AAABBBCCCDDD\r");
    EXPECT_EQ(rig.typed[rig.site_tabs()[1].id], "");
    EXPECT_EQ(rig.typed[rig.site_tabs()[2].id], "");
    EXPECT_EQ(rig.f.q->focused_tab(), first);
}

// The tab commands panned out of view act on that card too, and not on one that shows.
TEST(ShownKeys, OnTheBoardTabKeysActOnTheCardPannedAway) {
    struct Case {
        const char* how;
        int code;
        gui::Modifiers mods;
        char32_t logical;
    } cases[] = {{"F2", GLFW_KEY_F2, {}, 0}, {"Super+W", GLFW_KEY_W, kSuper, U'w'}, {"Super+E", GLFW_KEY_E, kSuper, U'e'}};
    for (const auto& c : cases) {
        OnTheBoard rig;
        const std::uint64_t first = rig.site_tabs()[0].id, second = rig.site_tabs()[1].id;
        const gui::Rect area = rig.central();
        rig.drag_background(-700);
        ASSERT_FALSE(shows(rig.card(0), area)) << c.how;
        ASSERT_TRUE(shows(rig.card(1), area)) << c.how;

        rig.f.key(c.code, c.mods, c.logical);
        if (c.code == GLFW_KEY_W) {
            ASSERT_EQ(rig.site_tabs().size(), 2u) << c.how;
            EXPECT_EQ(rig.site_tabs()[0].id, second) << c.how;
            continue;
        }
        ASSERT_EQ(rig.site_tabs().size(), 3u) << c.how;
        EXPECT_TRUE(shows(rig.card(0), area)) << c.how;
        const app::Tab& at = rig.site_tabs()[0];
        if (c.code == GLFW_KEY_F2) {
            EXPECT_EQ(at.rename, at.display_title()) << c.how;
        } else {
            EXPECT_TRUE(at.compose) << c.how;
            EXPECT_TRUE(rig.f.q->compose_focus) << c.how;
        }
        for (const app::Tab& other : rig.site_tabs()) {
            if (other.id == first) continue;
            EXPECT_FALSE(other.rename || other.compose) << c.how;
        }
    }
}
