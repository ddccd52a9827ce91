// One pane drawn in headless ImGui frames: its header buttons, the rename field, the message box,
// the chat view's choices and the context menu, checked by the actions they queue and the model.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <GLFW/glfw3.h>

#include "app/grid_layout.h"
#include "app/panel_layout.h"
#include "app/topbar_layout.h"
#include "context/context.h"
#include "gui/focus.h"
#include "gui/layout.h"
#include "support/app_frames.h"
#include "support/draw_probe.h"
#include "support/eventually.h"
#include "support/fake_window.h"
#include "support/headless_imgui.h"
#include "support/idle_loop.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/terminal.h"

using app::Action;
using app::TabKind;
using gui::Event;
using gui::PointerButton;

namespace {

template <class Kind>
bool has(
    const app::Actions& actions, const std::function<bool(const Kind&)>& ok = [](const Kind&) { return true; }) {
    for (const Action& a : actions)
        if (auto* k = std::get_if<Kind>(&a.kind); k && ok(*k)) return true;
    return false;
}

struct Pane : ::testing::Test {
    testing_support::TempHome home;
    testing_support::FakeWindow window;
    testing_support::TestApp app;
    testing_support::HeadlessImGui imgui;
    std::unique_ptr<app::Quillmesh> q;
    gui::Rect rect{100, 100, 900, 700};
    bool multi = true;
    std::string typed;  // what reached the terminal

    void SetUp() override {
        app.cc.window = &window;
        q = app.start();
        app::Project p = app::Project::for_folder(home.root().string());
        p.tabs.push_back(tab(TabKind::Claude, ""));
        q->projects.push_back(std::move(p));
        q->focus_request = id();
    }
    app::Tab tab(TabKind kind, std::string_view screen) {
        app::Tab t;
        t.id = q->next_id++;
        t.kind = kind;
        t.title = "Fix the login";
        t.custom_title = true;
        t.terminal = term::Terminal::demo(screen);
        t.terminal->set_input_observer([this](std::string_view b) { typed += b; });
        return t;
    }
    app::Tab& the_tab() { return q->projects[0].tabs[0]; }
    std::uint64_t id() { return q->projects[0].tabs[0].id; }

    // Frames of the pane alone in a window of its own; returns what they queued.
    app::Actions frames(int n = 1) {
        app::Actions all;
        imgui.frames(n, [&](gui::FrameInput& input) {
            gui::begin_panel("central", {0, 0, 1440, 900}, gui::Color::transparent());
            for (app::Action& a : q->pane(input, 0, 0, rect, multi)) all.push_back(std::move(a));
            gui::end_panel();
        });
        return all;
    }
    // Whole frames of the main struct: shortcuts, panels, actions and key routing.
    void ui_frames(int n) {
        imgui.frames(n, [&](gui::FrameInput& input) { q->ui(imgui.context(), input); });
    }
    app::Actions click(float x, float y, int clicks = 1, int n = 3) {
        imgui.push(Event::pointer_moved(x, y));
        for (int i = 0; i < clicks; ++i) {
            imgui.push(Event::pointer_button(PointerButton::Primary, true, x, y));
            imgui.push(Event::pointer_button(PointerButton::Primary, false, x, y));
        }
        return frames(n + 2 * (clicks - 1));
    }
    void key(int code) {
        imgui.push(Event::key_event(code, true, {}));
        imgui.push(Event::key_event(code, false, {}));
    }
    // The centre of the i-th header button from the right.
    ImVec2 slot(int i) const { return {rect.x1 - 6 - 26.0f * float(i) - 12, rect.y0 + 15}; }
    // The top left of the open context menu's first row.
    ImVec2 menu_origin() const {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        if (g.OpenPopupStack.empty() || !g.OpenPopupStack[0].Window) return {-1, -1};
        ImVec2 pos = g.OpenPopupStack[0].Window->Pos;
        return {pos.x, pos.y + 5};
    }
    bool menu_open() const { return !ImGui::GetCurrentContext()->OpenPopupStack.empty(); }
    app::Actions right_click(float x, float y) {
        imgui.push(Event::pointer_moved(x, y));
        imgui.push(Event::pointer_button(PointerButton::Secondary, true, x, y));
        imgui.push(Event::pointer_button(PointerButton::Secondary, false, x, y));
        return frames(4);  // the menu measures itself before it shows
    }
};

}  // namespace

// The call strip under the header: its buttons, from the right, queue the call's actions.
TEST_F(Pane, CallStripButtonsQueueTheirActions) {
    q->call = std::make_unique<voice::Call>(id());
    auto set_state = [&](voice::CallState state) {
        std::lock_guard lock(q->call->shared->mutex);
        q->call->shared->call.state = std::move(state);
        q->call->shared->call.no_sound_warned = true;
    };
    set_state(voice::Live{});
    frames();
    const float right = rect.x1 - 1 - 8, middle = rect.y0 + 30 + 1 + 17;
    auto hang_up = [](bool summary) {
        return [summary](const app::Actions& a) {
            return has<Action::HangUp>(a, [&](auto& k) { return k.with_summary == summary; });
        };
    };
    struct Case {
        float x;
        std::function<bool(const app::Actions&)> queued;
    } live[] = {
        {right - 42, hang_up(true)},
        {right - 84 - 6 - 31, [](auto& a) { return has<Action::ToggleMute>(a); }},
        {right - 84 - 6 - 62 - 6 - 35, [](auto& a) { return has<Action::Interrupt>(a); }},
        {right - 84 - 6 - 62 - 6 - 70 - 6 - 55, [](auto& a) { return has<Action::FixMicrophone>(a); }},
    };
    for (const Case& c : live) EXPECT_TRUE(c.queued(click(c.x, middle))) << c.x;

    // Cancel while connecting and Skip while writing the summary end the call at once.
    set_state(voice::Connecting{});
    EXPECT_TRUE(hang_up(false)(click(right - 32, middle)));
    set_state(voice::WrappingUp{});
    EXPECT_TRUE(hang_up(false)(click(right - 28, middle)));
    // An ended call offers nothing.
    set_state(voice::Ended{});
    EXPECT_TRUE(click(right - 28, middle).empty());
}

TEST_F(Pane, HeaderButtonsQueueTheirActions) {
    frames();
    struct Case {
        int slot;
        std::function<bool(const app::Actions&)> queued;
    } cases[] = {
        {0, [&](auto& a) { return has<Action::CloseTab>(a, [&](auto& k) { return k.tab == id(); }); }},
        {1, [&](auto& a) { return has<Action::ToggleBig>(a, [&](auto& k) { return k.tab == id(); }); }},
        {2, [&](auto& a) { return has<Action::Fork>(a); }},
        {3, [&](auto& a) { return has<Action::Restart>(a); }},
        {4, [&](auto& a) { return has<Action::ToggleChatView>(a); }},
        {7, [&](auto& a) { return has<Action::StartCall>(a); }},
    };
    for (const auto& c : cases) {
        ImVec2 at = slot(c.slot);
        EXPECT_TRUE(c.queued(click(at.x, at.y))) << "slot " << c.slot;
    }

    // Carried out, the big button makes the pane big and back, and the close box closes it.
    app::Actions big = click(slot(1).x, slot(1).y);
    q->run_actions(big);
    EXPECT_EQ(q->maximized, id());
    frames();
    app::Actions back = click(slot(1).x, slot(1).y);
    q->run_actions(back);
    EXPECT_FALSE(q->maximized);
    app::Actions close = click(slot(0).x, slot(0).y);
    q->run_actions(close);
    EXPECT_TRUE(q->projects[0].tabs.empty());
}

TEST_F(Pane, OnASinglePaneTheFirstSlotIsTheFork) {
    multi = false;
    frames();
    app::Actions a = click(slot(0).x, slot(0).y);
    EXPECT_TRUE(has<Action::Fork>(a));
    EXPECT_FALSE(has<Action::CloseTab>(a));
}

TEST_F(Pane, RightToLeftAndTheMessageBoxFlipAtOnce) {
    the_tab().rtl = false;
    the_tab().compose = true;
    frames();
    // ✕ ⤢ ⑂ ↻ ≡ א ✎ 📞
    app::Actions on = click(slot(5).x, slot(5).y);
    EXPECT_TRUE(the_tab().rtl);
    EXPECT_TRUE(has<Action::Toast>(on, [](auto& t) {
        return t.text == "Hebrew right-to-left is on in this pane: Hebrew lines now read from the right.";
    }));
    app::Actions off = click(slot(5).x, slot(5).y);
    EXPECT_FALSE(the_tab().rtl);
    EXPECT_TRUE(has<Action::Toast>(off, [](auto& t) { return t.text == "Hebrew right-to-left is off in this pane."; }));

    app::Actions hidden = click(slot(6).x, slot(6).y);
    EXPECT_FALSE(the_tab().compose);
    EXPECT_TRUE(hidden.empty());
    app::Actions shown = click(slot(6).x, slot(6).y);
    EXPECT_TRUE(the_tab().compose);
    EXPECT_TRUE(has<Action::FocusCompose>(shown));
}

TEST_F(Pane, RenameEndsWithEnterAndEscapeKeepsTheTitle) {
    struct Case {
        const char* what;
        std::string text;
        int end_key;
        std::string want;
    } cases[] = {
        {"Enter takes the new name, trimmed", "  Review the API  ", GLFW_KEY_ENTER, "Review the API"},
        {"Escape keeps the title", "Something else", GLFW_KEY_ESCAPE, "Fix the login"},
        {"a blank name keeps the title", "   ", GLFW_KEY_ENTER, "Fix the login"},
    };
    for (const auto& c : cases) {
        the_tab().title = "Fix the login";
        frames(30);                            // half a second: the last case's clicks make no double click with these
        click(rect.x0 + 40, rect.y0 + 15, 2);  // double click on the title
        ASSERT_EQ(the_tab().rename, "Fix the login") << c.what;
        frames(2);  // the field takes the keyboard
        imgui.push(Event::key_event(GLFW_KEY_A, true, {.ctrl = true}));
        imgui.push(Event::key_event(GLFW_KEY_A, false, {.ctrl = true}));
        imgui.push(Event::key_event(GLFW_KEY_LEFT_CONTROL, false, {}));
        imgui.push(Event::text_event(c.text));
        frames(3);
        key(c.end_key);
        frames(3);
        EXPECT_FALSE(the_tab().rename) << c.what;
        EXPECT_EQ(the_tab().title, c.want) << c.what;
    }
}

TEST_F(Pane, InTheWholeFrameF2RenamesAndNoKeyReachesTheTerminalMeanwhile) {
    the_tab().compose = false;
    ui_frames(2);
    key(GLFW_KEY_F2);
    ui_frames(3);
    ASSERT_EQ(the_tab().rename, "Fix the login");
    imgui.push(Event::text_event("zz"));
    ui_frames(3);
    ASSERT_TRUE(the_tab().rename);
    EXPECT_NE(the_tab().rename->find("zz"), std::string::npos);
    key(GLFW_KEY_ESCAPE);
    ui_frames(3);
    EXPECT_FALSE(the_tab().rename);
    EXPECT_EQ(the_tab().title, "Fix the login");
    EXPECT_EQ(typed, "");

    imgui.push(Event::text_event("ls"));  // the terminal has the keys again
    ui_frames(2);
    EXPECT_EQ(typed, "ls");
}

TEST_F(Pane, AClickOnTheMessageBoxFocusesItAndTheSendButtonSends) {
    frames(2);  // the box reports its height
    float box_bottom = rect.y1 - 6, box_top = box_bottom - the_tab().compose_height;
    float send_x = rect.x1 - 6 - 16, send_y = box_bottom - std::min(the_tab().compose_height, 30.0f) / 2;

    app::Actions in_box = click(rect.x0 + 60, (box_top + box_bottom) / 2);
    EXPECT_TRUE(has<Action::FocusCompose>(in_box));
    EXPECT_FALSE(has<Action::Submit>(in_box));
    q->run_actions(in_box);
    EXPECT_TRUE(q->compose_focus);
    EXPECT_EQ(gui::Focus::of_current().id(), gui::widget_id("compose", id()));

    app::Actions blank = click(send_x, send_y);
    EXPECT_FALSE(has<Action::Submit>(blank));
    EXPECT_TRUE(has<Action::FocusCompose>(blank));

    the_tab().message.set_text("run the tests\n");
    frames();
    app::Actions sent = click(send_x, send_y);
    EXPECT_TRUE(has<Action::Submit>(sent, [&](auto& s) { return s.text == "run the tests\n" && s.tab == id(); }));
    EXPECT_EQ(the_tab().message.utf8(), "");
}

// What is typed after F2 replaces the title, the second time on a tab as the first.
TEST_F(Pane, EachRenameStartsWithTheWholeTitleSelected) {
    for (std::string name : {"Review the API", "Deploy"}) {
        key(GLFW_KEY_F2);
        ui_frames(3);
        imgui.push(Event::text_event(name));
        ui_frames(2);
        key(GLFW_KEY_ENTER);
        ui_frames(2);
        EXPECT_EQ(the_tab().title, name);
    }
}

// The window draws only the frames it is asked for, and a key read between frames goes to the
// terminal while nothing else holds the keys: the rename field opened by a double click on the
// title must hold them before the next key comes.
TEST(PaneInTheLoop, ARenameOpenedByADoubleClickHoldsTheKeysBeforeTheNextKey) {
    testing_support::AppFrames f(false, 1440, 900, std::nullopt, true);
    testing_support::IdleLoop loop{f};
    app::Tab& tab = f.project_with({TabKind::Shell}).tabs[0];
    tab.terminal = term::Terminal::demo("$ ");
    std::string typed;
    tab.terminal->set_input_observer([&](std::string_view b) { typed += b; });
    f.q->focus_request = tab.id;
    f.frames(2);
    loop.settle();

    const gui::Rect central =
        app::panel_rects({0, 0, 1440, 900}, {false, 224.0f, std::nullopt, app::topbar_row_height(true)}).central;
    const gui::Rect pane = app::grid_rects(1, central)[0];
    const float x = pane.x0 + 40, y = pane.y0 + 15;
    f.imgui.push(Event::pointer_moved(x, y));
    for (int i = 0; i < 2; ++i) {
        f.imgui.push(Event::pointer_button(PointerButton::Primary, true, x, y));
        f.imgui.push(Event::pointer_button(PointerButton::Primary, false, x, y));
    }
    for (int i = 0; i < 4; ++i) {  // a frame for each press and release, as the input layer hands them out
        f.app.cc.repaint->frame_started();
        f.frames(1);
    }
    ASSERT_TRUE(f.q->projects[0].tabs[0].rename);
    loop.settle();

    gui::FrameInput next;
    next.events.push_back(Event::text_event("d"));
    f.q->keys_between_frames(f.imgui.context(), next);
    EXPECT_EQ(typed, "");
}

TEST_F(Pane, AChoiceInTheChatViewIsTypedWithoutEnter) {
    q->projects[0].tabs[0] = tab(TabKind::Claude, "Do you want to proceed?\r\n\xe2\x9d\xaf 1. Yes\r\n  2. No\r\n");
    app::Tab& t = the_tab();
    t.session_id = "4f1c2a8e-9b7d-4c3e-8a21-0d5e6f7a8b9c";
    t.transcript = true;
    t.asking = true;
    frames(2);
    // The body ends above the message box; the question panel ends 8 px above the body's bottom and
    // its last row, the second choice, ends a little above the panel's inner margin of 12 px.
    float body_bottom = rect.y1 - 1 - (t.compose_height + 22);
    float second = body_bottom - 8 - 12 - 18;
    click(rect.x0 + 100, second);
    EXPECT_EQ(typed, "2");
}

TEST_F(Pane, TheChatViewsMessageBoxTakesTheKeysAndDroppedFiles) {
    app::Tab& t = the_tab();
    t.session_id = "4f1c2a8e-9b7d-4c3e-8a21-0d5e6f7a8b9c";
    t.transcript = true;  // the chat view shows a message box without the tab's own flag
    q->compose_focus = false;
    ui_frames(2);
    imgui.push(Event::text_event("hi"));
    ui_frames(2);
    EXPECT_EQ(the_tab().message.utf8(), "hi");
    imgui.push(Event::pointer_moved(800, 400));
    imgui.push(Event::drop({"/tmp/notes.md"}, 800, 400));
    ui_frames(2);
    EXPECT_EQ(the_tab().message.utf8(), "hi /tmp/notes.md ");
    EXPECT_EQ(typed, "");  // nothing reached the hidden terminal
}

TEST_F(Pane, TheChatViewReadsTheSessionTranscriptOffTheUiThread) {
    app::Tab& t = the_tab();
    t.session_id = "4f1c2a8e-9b7d-4c3e-8a21-0d5e6f7a8b9c";
    t.transcript = true;
    auto file = *context::sessions_dir(home.root().string()) / (*t.session_id + ".jsonl");
    testing_support::write_file(file, R"({"parentUuid":null,"type":"user","message":{"content":"Fix the login"}})"
                                      "\n");
    frames();
    auto cached = [&] {
        std::lock_guard lock(q->step_cache->mutex);
        auto it = q->step_cache->entries.find(file);
        return it == q->step_cache->entries.end() || it->second.busy ? std::vector<subagents::Step>()
                                                                     : it->second.steps;
    };
    ASSERT_TRUE(testing_support::eventually([&] { return !cached().empty(); }));
    EXPECT_EQ(cached(), (std::vector<subagents::Step>{{"task", "Fix the login"}}));

    // An id that names a path outside the sessions folder shows the terminal instead.
    t.session_id = "../escape";
    frames();
    std::lock_guard lock(q->step_cache->mutex);
    EXPECT_EQ(q->step_cache->entries.size(), 1u);
}

TEST_F(Pane, TheContextMenuChoosesCopiesAndAddsTabs) {
    q->projects[0].tabs[0] = tab(TabKind::Shell, "hello world\r\n");
    frames(2);
    float x = rect.x0 + 300, y = rect.y0 + 200;

    right_click(x, y);
    ASSERT_TRUE(menu_open());
    EXPECT_EQ(q->key_route(), app::KeyRoute::None);  // no keys reach the tab behind a menu
    // Shell tab, nothing selected: Add pane, —, Copy, Paste, Read, —, Rename, Open project, —, Close.
    ImVec2 m = menu_origin();
    float close_y = m.y + 31 * 6 + 8 * 3 + 15;
    app::Actions closed = click(m.x + 100, close_y);
    EXPECT_TRUE(has<Action::CloseTab>(closed, [&](auto& k) { return k.tab == id(); }));
    EXPECT_FALSE(menu_open());

    // Add pane opens the kinds of tab beside it; the third is a terminal.
    right_click(x, y);
    m = menu_origin();
    click(m.x + 100, m.y + 15, 1, 4);
    ASSERT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.size(), 2);
    ImVec2 sub = ImGui::GetCurrentContext()->OpenPopupStack[1].Window->Pos;
    app::Actions added = click(sub.x + 100, sub.y + 5 + 31 * 2 + 15);
    EXPECT_TRUE(has<Action::NewTab>(added, [&](auto& k) { return k.kind == TabKind::Shell && k.tab == id(); }));
    EXPECT_FALSE(menu_open());

    // Copy takes the selection to the clipboard; Paste types the clipboard.
    the_tab().terminal->selection_anchor = term::GridCell{0, 0};
    the_tab().terminal->selection_end = term::GridCell{0, 4};
    std::optional<std::string> selected = the_tab().terminal->selected_text();
    ASSERT_TRUE(selected);
    right_click(x, y);
    m = menu_origin();
    click(m.x + 100, m.y + 31 + 8 + 15);
    EXPECT_EQ(window.clipboard, *selected);

    window.clipboard = "ls -la";
    right_click(x, y);
    m = menu_origin();
    click(m.x + 100, m.y + 31 * 2 + 8 + 15);
    EXPECT_NE(typed.find("ls -la"), std::string::npos);
}

TEST_F(Pane, APathUnderThePointerIsCopiedWithItsLineAndColumn) {
    auto file = testing_support::write_file(home.root() / "src" / "main.rs", "fn main() {}\n");
    std::string shown = file.string() + ":12:5";
    q->projects[0].tabs[0] = tab(TabKind::Shell, "see " + shown + "\r\n");
    frames(2);
    const term::CellSize cell = the_tab().terminal->cell_size;
    // The path's first characters, on the first row of the body.
    float x = rect.x0 + 1 + 8 + cell.width * 6.5f, y = rect.y0 + 31 + 6 + cell.height * 0.5f;
    right_click(x, y);
    ASSERT_TRUE(the_tab().terminal->menu_link);
    // Shell tab: Add pane, —, Copy, Paste, Read, —, Rename, Open project, —, Open file, Reveal, Copy Path.
    ImVec2 m = menu_origin();
    click(m.x + 100, m.y + 31 * 8 + 8 * 3 + 15);
    EXPECT_EQ(window.clipboard, shown);
}

// "↻ Start again" over an ended terminal: 200 wide where the pane has room, narrower in a small grid
// pane, the arrow alone in a sliver; inside its pane every time, and it takes the click there.
TEST_F(Pane, AnEndedTerminalOffersToStartAgainInsideItsPane) {
    the_tab().terminal = term::Terminal::spawn("", (home.root() / "gone").string(), nullptr);
    the_tab().compose = false;
    const ImU32 fill = q->theme().hover.to_imgui();
    for (float width : {800.0f, 165.0f, 40.0f}) {
        rect = {100, 100, 100 + width, 400};
        frames(2);
        const float cx = (rect.x0 + rect.x1) / 2, bottom = rect.y1 - 1;
        // Just inside the button's top edge: its fill in the middle, none beside the pane.
        const float y = bottom - 44 + 3;
        EXPECT_EQ(testing_support::topmost_colour(*imgui.draw_data(), {cx, y}), fill) << width;
        for (float x : {rect.x0 - 2, rect.x1 + 2})
            EXPECT_NE(testing_support::topmost_colour(*imgui.draw_data(), {x, y}), fill) << width << " at " << x;
        app::Actions a = click(cx, bottom - 30);
        EXPECT_TRUE(has<Action::Restart>(a, [&](auto& r) { return r.tab == id(); })) << width;
    }
}

// The Linux selection: dragging over text takes PRIMARY, a middle click pastes it (between the
// paste markers once the program asked for them). A program that reads the mouse gets the
// middle click instead.
TEST_F(Pane, SelectedTextBecomesPrimaryAndTheMiddleButtonPastesIt) {
    q->projects[0].tabs[0] = tab(TabKind::Shell, "hello world\r\n");
    the_tab().compose = false;
    frames(2);
    const term::CellSize cell = the_tab().terminal->cell_size;
    auto at = [&](int col) {
        return ImVec2(rect.x0 + 1 + 8 + cell.width * (float(col) + 0.5f), rect.y0 + 31 + 6 + cell.height * 0.5f);
    };
    auto button = [&](PointerButton b, bool pressed, int col) {
        imgui.push(Event::pointer_button(b, pressed, at(col).x, at(col).y));
    };
    auto middle_click = [&] {
        button(PointerButton::Middle, true, 2);
        button(PointerButton::Middle, false, 2);
        frames(3);
    };
    imgui.push(Event::pointer_moved(at(6).x, at(6).y));
    button(PointerButton::Primary, true, 6);
    imgui.push(Event::pointer_moved(at(10).x, at(10).y));
    frames(3);
    EXPECT_EQ(window.primary, "");  // not before the drag ends
    button(PointerButton::Primary, false, 10);
    frames(3);
    EXPECT_EQ(window.primary, "world");

    window.primary = "ls\npwd";
    middle_click();
    EXPECT_EQ(typed, "ls\rpwd");

    typed.clear();
    the_tab().terminal->lock_screen()->feed("\x1b[?2004h");
    middle_click();
    EXPECT_EQ(typed, "\x1b[200~ls\npwd\x1b[201~");

    typed.clear();
    the_tab().terminal->lock_screen()->feed("\x1b[?1000h\x1b[?1006h");
    middle_click();
    EXPECT_EQ(typed, "\x1b[<1;3;1M\x1b[<1;3;1m");
}
