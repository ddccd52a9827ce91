// Whole frames of the main struct without a window: the central area's screens and buttons,
// drops onto panes, and keys that reach a tab only when nothing is in front of it.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/grid_layout.h"
#include "app/panel_layout.h"
#include "app/topbar_layout.h"
#include "gui/focus.h"
#include "gui/repaint.h"
#include "support/headless_imgui.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/terminal.h"

using app::TabKind;
using gui::Event;
using gui::PointerButton;

namespace {

// Fixture that drives the app's ui() through headless ImGui frames. C++ builds members in
// declaration order, so q is declared last and app.start() runs only after home, app and imgui
// exist.
struct Frame : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;
    testing_support::HeadlessImGui imgui;
    std::unique_ptr<app::Quillmesh> q = app.start();

    // Each of the n frames hands the ImGui context and that frame's input to q->ui, so every
    // queued event reaches the app exactly as a windowed frame would.
    void frames(int n = 1) {
        imgui.frames(n, [&](gui::FrameInput& input) { q->ui(imgui.context(), input); });
    }
    // The move, press and release are queued together at one point; the three frames that follow
    // give the app time to handle them before the test checks the result.
    void click(float x, float y) {
        imgui.push(Event::pointer_moved(x, y));
        imgui.push(Event::pointer_button(PointerButton::Primary, true, x, y));
        imgui.push(Event::pointer_button(PointerButton::Primary, false, x, y));
        frames(3);
    }
    // The central area with the default panels: the sidebar at 224 and the top bar, which has two
    // rows while a project is active.
    gui::Rect central(bool active_project = true) const {
        // Computed from the layout functions alone, not from what q drew, so tests aim clicks by
        // layout arithmetic. With active_project false the top bar has one row and the area starts
        // higher.
        return app::panel_rects({0, 0, 1440, 900},
                                {false, 224.0f, std::nullopt, app::topbar_row_height(active_project)})
            .central;
    }
    // A project whose tabs have terminals already, so nothing is started for real.
    app::Project& project_with(std::vector<TabKind> kinds, bool grid) {
        // The folder is the fixture's temporary home, so nothing outside the test's own directory
        // is touched.
        app::Project p = app::Project::for_folder(home.root().string());
        for (TabKind kind : kinds) {
            app::Tab tab;
            // Ids come from q->next_id and advance it, so ids q hands out later never repeat
            // these.
            tab.id = q->next_id++;
            tab.kind = kind;
            tab.title = "tab " + std::to_string(tab.id);
            // Only non-shell tabs get a message box; the paste and drop tests depend on this for
            // their Claude tabs.
            tab.compose = kind != TabKind::Shell;
            tab.terminal = term::Terminal::blank();
            p.tabs.push_back(std::move(tab));
        }
        p.grid = grid;
        q->projects.push_back(std::move(p));
        // The new project becomes the active one. The returned reference points into q->projects
        // and stays valid only until that vector next grows, so a second call ends the first
        // reference's use.
        q->active = q->projects.size() - 1;
        return q->projects.back();
    }
};

// Whether some draw command painted a shape of this colour spanning exactly `r`.
bool painted(ImDrawData* data, const gui::Rect& r, gui::Color color) {
    // Checks each draw list separately: the bounding box of every vertex with exactly this colour
    // must match r within 1.5 px on all four edges. A list with no such vertex keeps its ±1e9 box
    // and never matches, and a list holding two shapes of the colour gives a larger box and fails.
    ImU32 want = color.to_imgui();
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* dl = data->CmdLists[l];
        float x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const ImDrawVert& v : dl->VtxBuffer) {
            if (v.col != want) continue;
            x0 = std::min(x0, v.pos.x), y0 = std::min(y0, v.pos.y), x1 = std::max(x1, v.pos.x),
            y1 = std::max(y1, v.pos.y);
        }
        if (std::abs(x0 - r.x0) < 1.5f && std::abs(y0 - r.y0) < 1.5f && std::abs(x1 - r.x1) < 1.5f &&
            std::abs(y1 - r.y1) < 1.5f)
            return true;
    }
    return false;
}

}  // namespace

// With no project the top bar has one row; the welcome card is 440 by 250, centred in that area,
// in the surface colour.
TEST_F(Frame, WithoutProjectsTheWelcomeCardSitsInTheMiddle) {
    frames();
    gui::Rect c = central(false);
    float cx = (c.x0 + c.x1) / 2, cy = (c.y0 + c.y1) / 2;
    EXPECT_TRUE(painted(imgui.draw_data(), {cx - 220, cy - 125, cx + 220, cy + 125}, q->theme().surface));
}

// A project marked closed before its first frame gets no terminal; the click just below the centre
// hits the control that opens it.
TEST_F(Frame, AClosedProjectStartsNothingUntilItIsOpened) {
    q->add_project(home.root().string());
    q->projects[0].closed = true;
    frames();
    EXPECT_FALSE(q->projects[0].tabs[0].terminal);
    gui::Rect c = central();
    click((c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2 + 10);
    EXPECT_FALSE(q->projects[0].closed);
}

// Each case adds a fresh empty project, which becomes active, clicks one of the three offsets from
// the centre and expects exactly one tab of that kind. The created terminal is swapped for a blank
// one before the next case.
TEST_F(Frame, AnEmptyProjectOffersThreeKindsOfTab) {
    gui::Rect c = central();
    float cx = (c.x0 + c.x1) / 2, cy = (c.y0 + c.y1) / 2;
    struct Case {
        float x, y;
        TabKind kind;
    } cases[] = {
        {cx - 70, cy + 10, TabKind::Claude}, {cx + 70, cy + 10, TabKind::Shell}, {cx - 70, cy + 50, TabKind::Codex}};
    for (const auto& k : cases) {
        project_with({}, false);
        frames();
        click(k.x, k.y);
        ASSERT_EQ(q->projects.back().tabs.size(), 1u);
        EXPECT_EQ(q->projects.back().tabs[0].kind, k.kind);
        q->projects.back().tabs[0].terminal = term::Terminal::blank();
    }
}

// Three panes in a grid, focus on the first, drop on the centre of the third. Traced: "/tmp/a b"
// gets a backslash before the space, "/tmp/x\ny" becomes $'/tmp/x\x0ay', each is followed by a
// space after the existing "look at", and focus and compose focus move to the third tab.
TEST_F(Frame, ADropLandsOnceInThePaneUnderThePointerQuoted) {
    app::Project& p = project_with({TabKind::Claude, TabKind::Claude, TabKind::Claude}, true);
    p.tabs[2].message.set_text("look at");
    std::uint64_t third = p.tabs[2].id;
    q->focus_request = p.tabs[0].id;
    frames();
    auto rects = app::grid_rects(3, central());
    float x = (rects[2].x0 + rects[2].x1) / 2, y = (rects[2].y0 + rects[2].y1) / 2;
    imgui.push(Event::pointer_moved(x, y));
    imgui.push(Event::drop({"/tmp/a b", "/tmp/x\ny"}, x, y));
    frames(2);
    EXPECT_EQ(q->projects.back().tabs[2].message.utf8(), "look at /tmp/a\\ b $'/tmp/x\\x0ay' ");
    EXPECT_EQ(q->projects.back().tabs[0].message.utf8(), "");
    EXPECT_EQ(q->focus_request, third);
    EXPECT_TRUE(q->compose_focus);
}

// A pending insert with a position lands only in a pane under that point; (5, 5) is over the
// sidebar, so it is dropped. Without a position it goes to the focused tab, with a trailing space.
TEST_F(Frame, AnInsertReleasedOutsideEveryPaneGoesNowhere) {
    app::Project& p = project_with({TabKind::Claude}, false);
    q->focus_request = p.tabs[0].id;
    q->pending_path_insert = app::PathInsert{"/tmp/f", std::pair(5.0f, 5.0f)};  // over the sidebar
    frames();
    EXPECT_EQ(q->projects.back().tabs[0].message.utf8(), "");
    q->pending_path_insert = app::PathInsert{"/tmp/f", std::nullopt};
    frames();
    EXPECT_EQ(q->projects.back().tabs[0].message.utf8(), "/tmp/f ");
}

// Text reaches the message box only while it has compose focus and nothing is open in front. Two
// frames are run after opening settings because a modal also blocks the frame after it.
TEST_F(Frame, TypingReachesTheMessageBoxOnlyWithNothingInFront) {
    app::Project& p = project_with({TabKind::Claude}, false);
    std::uint64_t id = p.tabs[0].id;
    q->focus_request = id;
    q->compose_focus = true;
    imgui.push(Event::text_event("hi"));
    frames();
    EXPECT_EQ(q->projects.back().tabs[0].message.utf8(), "hi");

    q->settings_open = true;
    imgui.push(Event::text_event("!"));
    frames(2);
    EXPECT_EQ(q->projects.back().tabs[0].message.utf8(), "hi");
}

// Ctrl+V, Ctrl+Shift+V and Super+V each paste at the cursor. Traced: "ab" with cursor 1 and
// clipboard "one\r\ntwo" gives "a" + "one\ntwo" + "b", the CRLF reduced to LF.
TEST_F(Frame, ThePasteKeysPutTheClipboardsTextIntoTheMessageBox) {
    app::Project& p = project_with({TabKind::Claude}, false);
    q->focus_request = p.tabs[0].id;
    q->compose_focus = true;
    app.window.clipboard = "one\r\ntwo";
    const gui::Modifiers keys[] = {{.ctrl = true}, {.shift = true, .ctrl = true}, {.super = true}};
    for (const gui::Modifiers& m : keys) {
        app::Tab& tab = q->projects.back().tabs[0];
        tab.message.set_text("ab");
        tab.message.cursor = 1;
        imgui.push(Event::key_event(GLFW_KEY_V, true, m, U'v'));
        imgui.push(Event::key_event(GLFW_KEY_V, false, m, U'v'));
        frames(2);
        EXPECT_EQ(q->projects.back().tabs[0].message.utf8(), "aone\ntwob") << m.ctrl << m.shift << m.super;
    }
}

// A splash started a second ago is skipped by the key A; neither that key nor its text event "a"
// is typed, while the next text, "b", reaches the message box.
TEST_F(Frame, TheKeyThatSkipsTheBootSplashIsNotTyped) {
    q->settings.theme = theme::ThemeName::Doors98;
    q->settings.doors_boot = false;
    app::Project& p = project_with({TabKind::Claude}, false);
    q->focus_request = p.tabs[0].id;
    q->compose_focus = true;
    frames(2);
    q->boot_splash_start = q->now() - std::chrono::seconds(1);
    imgui.push(Event::key_event(GLFW_KEY_A, true, {}, U'a'));
    imgui.push(Event::text_event("a"));
    frames(2);
    EXPECT_FALSE(q->boot_splash_start);
    EXPECT_EQ(q->projects.back().tabs[0].message.utf8(), "");
    imgui.push(Event::text_event("b"));
    frames();
    EXPECT_EQ(q->projects.back().tabs[0].message.utf8(), "b");
}

// key_route picks where keys go: the terminal or the message box by the compose flag, the focused
// widget over the flag, and None for any other focused widget or with no focused tab.
TEST_F(Frame, EveryDialogMenuAndSplashTakesTheKeys) {
    app::Project& p = project_with({TabKind::Claude}, false);
    std::uint64_t id = p.tabs[0].id;
    std::function<void(app::Quillmesh&)> blockers[] = {
        [](auto& q) { q.settings_open = true; },
        [](auto& q) { q.quit_dialog = true; },
        [](auto& q) { q.close_project_dialog = 0; },
        [](auto& q) { q.pull_dialog = 0; },
        [](auto& q) { q.changes.open = true; },
        [&](auto& q) { q.your_move_note = std::pair(std::string("x"), id); },
        [&](auto& q) { q.boot_splash_start = q.now(); },
        [](auto& q) { q.start_menu_open = true; },
    };
    frames(2);  // modals of an earlier frame count for one more frame
    q->focus_request = id;
    q->compose_focus = false;
    EXPECT_EQ(q->key_route(), app::KeyRoute::Terminal);
    q->compose_focus = true;
    EXPECT_EQ(q->key_route(), app::KeyRoute::Compose);
    gui::Focus::of_current().request(gui::widget_id("term", id));
    EXPECT_EQ(q->key_route(), app::KeyRoute::Terminal);  // the widget's focus wins over the flag
    gui::Focus::of_current().request("explorer-finder");
    EXPECT_EQ(q->key_route(), app::KeyRoute::None);  // another widget keeps its keys
    gui::Focus::of_current().clear();
    // Each blocker is applied to a freshly started app so one blocker's state cannot leak into the
    // next case.
    for (auto& block : blockers) {
        auto fresh = app.start();
        fresh->focus_request = id;
        block(*fresh);
        EXPECT_EQ(fresh->key_route(), app::KeyRoute::None);
    }
    q->focus_request.reset();
    EXPECT_EQ(q->key_route(), app::KeyRoute::None);
}

// keys_between_frames sends what it can to the terminal before the frame and marks those events
// consumed; left lists the indices still unconsumed. Traced first case: the L press and "l" go,
// the release at 2 stays, Enter sends "\r", its release at 4 stays. A click or a shortcut stops
// the forwarding, so everything from it onward is left.
TEST_F(Frame, TypingGoesToTheTerminalAsSoonAsItIsReadUpToAClickOrAShortcut) {
    app::Project& p = project_with({TabKind::Shell}, false);
    const std::uint64_t id = p.tabs[0].id;
    std::string sent;
    p.tabs[0].terminal->set_input_observer([&](std::string_view bytes) { sent += bytes; });
    q->focus_request = id;
    frames(2);
    auto key = [](int code, char32_t logical, gui::Modifiers m = {}) { return Event::key_event(code, true, m, logical); };
    auto up = [](int code) { return Event::key_event(code, false, {}); };
    const Event click = Event::pointer_button(PointerButton::Primary, true, 10, 10);
    struct Case {
        const char* what;
        std::vector<Event> events;
        std::string sent;
        std::vector<std::size_t> left;  // the events left for the frame
        const char* focus = "term";
    };
    const Case cases[] = {
        {"typing with its releases", {key(GLFW_KEY_L, 'l'), Event::text_event("l"), up(GLFW_KEY_L), key(GLFW_KEY_ENTER, 0), up(GLFW_KEY_ENTER)}, "l\r", {2, 4}},
        {"a control key", {key(GLFW_KEY_C, 'c', {.ctrl = true})}, "\x03", {}},
        {"Shift held for a capital", {key(GLFW_KEY_LEFT_SHIFT, 0, {.shift = true}), key(GLFW_KEY_A, 'a', {.shift = true}), Event::text_event("A")}, "A", {0}},
        {"the pointer moving meanwhile", {Event::pointer_moved(5, 5), Event::text_event("a")}, "a", {0}},
        {"a click, then keys", {Event::text_event("a"), click, Event::text_event("b")}, "a", {1, 2}},
        {"the palette's shortcut", {key(GLFW_KEY_K, 'k', {.super = true}), Event::text_event("a")}, "", {0, 1}},
        {"a shortcut without Super", {Event::text_event("a"), key(GLFW_KEY_F2, 0), Event::text_event("b")}, "a", {1, 2}},
        {"the message box has the keys", {Event::text_event("a")}, "", {0}, "compose"},
    };
    for (const Case& c : cases) {
        sent.clear();
        gui::Focus::of_current().request(gui::widget_id(c.focus, id));
        gui::FrameInput input;
        input.events = c.events;
        q->keys_between_frames(imgui.context(), input);
        EXPECT_EQ(sent, c.sent) << c.what;
        std::vector<std::size_t> left;
        for (std::size_t i = 0; i < input.events.size(); ++i)
            if (!input.events[i].consumed) left.push_back(i);
        EXPECT_EQ(left, c.left) << c.what;
    }
}

// The notice survives 4999 ms and is gone at exactly 5000 ms, so the limit is inclusive of the
// full five seconds.
TEST_F(Frame, ANoticeGoesAfterFiveWholeSeconds) {
    q->show_notice("Saved.");
    frames();
    app.clock.advance(std::chrono::milliseconds(4999));
    frames();
    EXPECT_TRUE(q->notice);
    app.clock.advance(std::chrono::milliseconds(1));
    frames();
    EXPECT_FALSE(q->notice);
}

// take_clicks is replaced so the test feeds notification clicks; start_with replaces q, so
// projects are added only after it.
TEST_F(Frame, ANotificationClickBringsTheWindowAndItsTabForward) {
    std::vector<std::uint64_t> clicks;
    app::Services s = app.services();
    s.take_clicks = [&] { return std::exchange(clicks, {}); };
    q = app.start_with(s);
    app::Project& first = project_with({TabKind::Claude}, false);
    first.closed = true;
    const std::uint64_t wanted = first.tabs[0].id;
    project_with({TabKind::Claude, TabKind::Claude}, false);
    q->maximized = q->projects[1].tabs[1].id;

    clicks = {wanted};
    frames();
    // A click on a closed project's tab raises the window, activates and reopens that project,
    // focuses the tab and ends the other project's maximized tab.
    EXPECT_EQ(app.window.commands, (std::vector<std::string>{"show", "restore", "focus"}));
    EXPECT_EQ(q->active, 0u);
    EXPECT_FALSE(q->projects[0].closed);
    EXPECT_EQ(q->focus_request, wanted);
    EXPECT_FALSE(q->maximized);

    // An id of no open tab only raises the window.
    app.window.commands.clear();
    // An unknown id still yields the three window commands but leaves focus where it was.
    clicks = {9999};
    frames();
    EXPECT_EQ(app.window.commands.size(), 3u);
    EXPECT_EQ(q->focus_request, wanted);
}

// The call strip's clock moves ten times a second while a call is going; a call that failed and
// stays on show asks for no frames.
TEST_F(Frame, ACallRepaintsEvery100MsOnlyWhileItIsGoing) {
    // The call belongs to tab 42, which no project holds. settle_then_frame runs three frames so
    // earlier requests settle, resets the repaint timer, runs one frame and returns when that
    // frame asked for the next one.
    auto repaint = app.cc.repaint;
    q->call = std::make_unique<voice::Call>(42);  // a tab that is not open
    auto settle_then_frame = [&] {
        frames(3);
        repaint->frame_started();
        const auto before = gui::Repaint::Clock::now();
        frames(1);
        return std::pair{before, repaint->next_frame()};
    };
    for (voice::CallState state : {voice::CallState{voice::Connecting{}}, voice::CallState{voice::Live{}},
                                   voice::CallState{voice::WrappingUp{}}}) {
        q->call->shared->call.state = state;
        auto [before, next] = settle_then_frame();
        // While connecting, live or wrapping up, the next frame is due within 100 ms of now but
        // not before the frame began.
        EXPECT_LE(next, gui::Repaint::Clock::now() + std::chrono::milliseconds(100));
        EXPECT_GE(next, before);
    }
    q->call->shared->call.state = voice::Failed{"The call dropped"};
    q->call->handled = true;  // already told
    // A failed call already reported requests no frame at all: the next frame time is the clock's
    // maximum.
    EXPECT_EQ(settle_then_frame().second, gui::Repaint::Clock::time_point::max());
    EXPECT_TRUE(q->call);  // kept, so its strip still says why
}
