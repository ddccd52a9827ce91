// The board in whole headless frames: cards made for the tabs, dragging and resizing a card,
// panning and zooming with the wheel, clicks that focus a tab or clear the focus, keys that
// reach only the focused tab, and a control bar within reach in the smallest windows.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>
#include <imgui_internal.h>

#include <cfloat>
#include <set>

#include "app/board/view_math.h"
#include "app/panel_layout.h"
#include "app/topbar_layout.h"
#include "support/app_frames.h"

using gui::Event;
using gui::PointerButton;
using testing_support::AppFrames;

namespace {

struct Board : ::testing::Test {
    AppFrames f;
    std::string typed[2];

    void SetUp() override {
        app::Project& p = f.project_with({app::TabKind::Claude, app::TabKind::Claude});
        p.canvas = true;
        for (int i = 0; i < 2; ++i) {
            p.tabs[i].terminal = term::Terminal::demo("$ ready\n");
            p.tabs[i].terminal->set_input_observer([this, i](std::string_view b) { typed[i] += b; });
            p.tabs[i].compose = false;
        }
        f.frames(2);
    }
    app::Project& project() { return f.q->projects[0]; }
    app::board::BoardSave& board() { return project().board; }
    gui::Rect area() const {
        return app::panel_rects({0, 0, 1440, 900},
                                {false, f.q->sidebar_width, std::nullopt, app::topbar_row_height(true)})
            .central;
    }
    gui::Rect card(std::size_t i) {
        const app::Tab& tab = project().tabs[i];
        for (const auto& c : board().cards)
            if (c.id == tab.id) return app::board::card_rect(area(), board(), c, app::board::card_chrome(false, 36));
        return {};
    }
    void drag(float x, float y, float dx, float dy) {
        f.imgui.push(Event::pointer_moved(x, y));
        f.imgui.push(Event::pointer_button(PointerButton::Primary, true, x, y));
        f.frames(2);
        f.imgui.push(Event::pointer_moved(x + dx, y + dy));
        f.frames(2);
        f.imgui.push(Event::pointer_button(PointerButton::Primary, false, x + dx, y + dy));
        f.frames(2);
    }
    void wheel(float x, float y, float dy, gui::Modifiers mods = {}) {
        f.imgui.push(Event::pointer_moved(x, y));
        f.imgui.push(Event::scroll(0, dy, mods));
        f.frames(2);
    }
};

}  // namespace

TEST_F(Board, EveryTabGetsACardOnTheGridInDrawingOrder) {
    ASSERT_EQ(board().cards.size(), 2u);
    EXPECT_EQ(board().cards[1].x, 800);
    EXPECT_EQ(board().order, (std::vector<std::uint64_t>{project().tabs[0].id, project().tabs[1].id}));
    // A closed tab's card goes at the next frame.
    project().tabs.pop_back();
    f.frames(1);
    EXPECT_EQ(board().cards.size(), 1u);
    EXPECT_EQ(board().order.size(), 1u);
}

TEST_F(Board, DraggingTheTopStripMovesTheCardByPointerOverZoom) {
    gui::Rect r = card(0);
    float x0 = board().cards[0].x, y0 = board().cards[0].y;
    drag(r.x0 + 20, r.y0 + 10, 90, 60);
    EXPECT_NEAR(board().cards[0].x, x0 + 90 / 0.75f, 0.01);
    EXPECT_NEAR(board().cards[0].y, y0 + 60 / 0.75f, 0.01);
    EXPECT_EQ(board().order.back(), project().tabs[0].id);  // the dragged card came to the top
}

TEST_F(Board, TheGripResizesButNotBelowTheLeast) {
    gui::Rect r = card(1);
    drag(r.x1 - 8, r.y1 - 8, -2000, -2000);
    EXPECT_EQ(board().cards[1].w, app::board::kCardMinW);
    EXPECT_EQ(board().cards[1].h, app::board::kCardMinH);
    r = card(1);
    drag(r.x1 - 8, r.y1 - 8, 75, 30);
    EXPECT_NEAR(board().cards[1].w, 320 + 100, 0.01);
    EXPECT_NEAR(board().cards[1].h, 200 + 40, 0.01);
}

TEST_F(Board, WheelPansTheBackgroundAndZoomsWithSuperOrCtrl) {
    gui::Rect a = area();
    float bx = a.x1 - 200, by = a.y0 + 500;  // empty board, clear of the bar and the map
    auto pan = board().pan;
    wheel(bx, by, -1);
    EXPECT_FLOAT_EQ(board().pan[1], pan[1] - 40);

    // Over a card the wheel belongs to the card.
    gui::Rect r = card(0);
    pan = board().pan;
    wheel(r.x0 + 100, r.y0 + 100, -1);
    EXPECT_EQ(board().pan, pan);

    // Zooming keeps the board point under the pointer; over a card too.
    for (gui::Modifiers mods : {gui::Modifiers{.ctrl = true}, gui::Modifiers{.super = true}}) {
        float z = board().zoom;
        float px = bx - a.x0 - board().pan[0];
        wheel(bx, by, 1, mods);
        EXPECT_FLOAT_EQ(board().zoom, z * 1.1f);
        EXPECT_NEAR(bx - a.x0 - board().pan[0], px / z * board().zoom, 0.01);
    }
    board().pan = {40, 40};
    f.frames(1);
    float z = board().zoom;
    r = card(0);
    wheel(r.x0 + 100, r.y0 + 100, -1, {.super = true});
    EXPECT_NEAR(board().zoom, z / 1.1f, 1e-5);
}

TEST_F(Board, APreviewClickFocusesItsTabAndABackgroundClickClearsIt) {
    board().zoom = 0.4f;
    f.frames(1);
    gui::Rect r = card(0);
    f.click(r.x0 + 60, r.y0 + 60);
    EXPECT_EQ(f.q->focus_request, project().tabs[0].id);
    EXPECT_EQ(project().active_tab, 0u);
    EXPECT_EQ(board().order.back(), project().tabs[0].id);

    gui::Rect a = area();
    f.click(a.x1 - 200, a.y0 + 600);
    EXPECT_FALSE(f.q->focus_request);
}

TEST_F(Board, AClickInALiveCardFocusesItAndKeysReachOnlyThatTab) {
    ASSERT_GE(board().zoom, app::board::kLiveZoom);
    gui::Rect r = card(1);
    f.click(r.x0 + 100, r.y0 + 120);
    EXPECT_EQ(f.q->focus_request, project().tabs[1].id);
    EXPECT_EQ(project().active_tab, 1u);
    EXPECT_EQ(board().order.back(), project().tabs[1].id);  // a press anywhere raises it

    f.imgui.push(Event::text_event("hi"));
    f.frames(2);
    EXPECT_EQ(typed[1], "hi");
    EXPECT_EQ(typed[0], "");
}

TEST_F(Board, TheTopCardTakesTheClickWhereCardsOverlap) {
    // Card 1 over card 0: a click in the overlap goes to card 1 alone.
    board().cards[1].x = board().cards[0].x + 100;
    board().cards[1].y = board().cards[0].y + 100;
    f.frames(1);
    gui::Rect top = card(1);
    f.click(top.x0 + 60, top.y0 + 120);
    EXPECT_EQ(f.q->focus_request, project().tabs[1].id);
}

TEST_F(Board, TheBarStaysOverACardsChatViewAndTakesItsClicks) {
    struct DemoChat {  // screenshot mode shows a conversation on tab 1
        DemoChat() { setenv("QUILLMESH_CHAT_DEMO", "1", 1); }
        ~DemoChat() { unsetenv("QUILLMESH_CHAT_DEMO"); }
    } demo;
    project().tabs[0].id = 1;
    f.frames(1);
    const gui::Rect a = area();
    board().zoom = 1;
    board().pan = {0, 0};
    for (auto& c : board().cards) {
        // The chat card lies under the control bar; the other one is far away.
        c.x = c.id == 1 ? a.width() - 700 : -5000;
        c.y = c.id == 1 ? a.height() - 300 : -5000;
        c.w = 760;
        c.h = 480;
    }
    f.frames(3);
    bool chat_shown = false;
    for (ImGuiWindow* w : f.imgui.context()->Windows)
        chat_shown |= w->Active && std::string_view(w->Name).find("transcript") != std::string_view::npos;
    ASSERT_TRUE(chat_shown);

    const gui::Rect bar{a.x1 - 660, a.y1 - 50, a.x1 - 14, a.y1 - 12};
    const bool before = board().running_only;
    f.click(bar.x0 + 150, (bar.y0 + bar.y1) / 2);  // the first button, "Helpers: all"
    EXPECT_NE(board().running_only, before);
}

namespace {

// The active child window whose name holds `part`.
ImGuiWindow* layer_window(ImGuiContext* ctx, std::string_view part) {
    for (ImGuiWindow* w : ctx->Windows)
        if (w->Active && std::string_view(w->Name).find(part) != std::string_view::npos) return w;
    return nullptr;
}

gui::Rect window_rect(const ImGuiWindow* w) { return {w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}; }

// Around every vertex a window drew.
gui::Rect drawn_bounds(const ImGuiWindow* w) {
    gui::Rect r{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const ImDrawVert& v : w->DrawList->VtxBuffer)
        r = {std::min(r.x0, v.pos.x), std::min(r.y0, v.pos.y), std::max(r.x1, v.pos.x), std::max(r.y1, v.pos.y)};
    return r;
}

bool within(const gui::Rect& in, const gui::Rect& out) {
    return in.x0 >= out.x0 && in.y0 >= out.y0 && in.x1 <= out.x1 && in.y1 <= out.y1;
}
bool overlap(const gui::Rect& a, const gui::Rect& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

}  // namespace

// Down to the smallest window, with the side panels shown or not and in both skins, all of the
// control bar is drawn on the board clear of the mini map, and each of its seven buttons takes
// the pointer. With room the bar keeps its one row of fixed width at the bottom right.
TEST(BoardBar, EveryControlIsWithinReachDownToTheSmallestWindow) {
    struct Case {
        float w, h;
        bool sidebar, explorer, retro;
    } cases[] = {
        {760, 480, false, false, false}, {760, 480, true, false, false}, {760, 480, false, true, false},
        {760, 480, true, true, false},   {800, 500, false, false, false}, {800, 500, true, false, false},
        {800, 500, false, true, false},  {800, 500, true, true, false},   {760, 480, true, true, true},
        {800, 500, true, false, true},   {1440, 900, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.sidebar ? " sidebar" : "")
                                        << (c.explorer ? " explorer" : "") << (c.retro ? " retro" : ""));
        AppFrames f(true, c.w, c.h);
        app::Project& p = f.project_with({app::TabKind::Claude, app::TabKind::Claude});
        p.canvas = true;
        for (app::Tab& tab : p.tabs) tab.compose = false;
        f.q->hide_sidebar = !c.sidebar;
        f.q->show_explorer = c.explorer;
        if (c.retro) {
            f.q->settings.theme = theme::ThemeName::Doors98;
            f.q->settings.doors_boot = false;
        }
        f.frames(2);

        ImGuiContext* ctx = f.imgui.context();
        ImGuiWindow* central = ImGui::FindWindowByName("central");
        ImGuiWindow* bar = layer_window(ctx, "board-bar-layer");
        ImGuiWindow* map = layer_window(ctx, "board-map-layer");
        ASSERT_TRUE(central && bar && map);
        const gui::Rect area = window_rect(central), drawn = drawn_bounds(bar),
                        map_rect = window_rect(map).shrunk(2);
        EXPECT_TRUE(within(drawn, area)) << drawn.x0 << "," << drawn.y0 << " " << drawn.x1 << "," << drawn.y1;
        EXPECT_FALSE(overlap(drawn, map_rect));
        if (c.w == 1440) {
            EXPECT_EQ(drawn.shrunk(0.5f), (gui::Rect{area.x1 - 660, area.y1 - 50, area.x1 - 14, area.y1 - 12}));
        }

        // Buttons are at least 28 points each way: a pointer every 12 finds each one.
        std::set<ImGuiID> taken;
        for (float y = drawn.y0 + 6; y < drawn.y1; y += 12)
            for (float x = drawn.x0 + 6; x < drawn.x1; x += 12) {
                f.imgui.push(gui::Event::pointer_moved(x, y));
                f.frames(1);
                if (ctx->HoveredId && ctx->HoveredWindow == bar) taken.insert(ctx->HoveredId);
            }
        EXPECT_EQ(taken.size(), 7u);
    }
}

namespace {

// Moves the pointer over the control bar until the button with this id takes it, and clicks it.
void click_bar_button(AppFrames& f, const char* id) {
    ImGuiWindow* bar = layer_window(f.imgui.context(), "board-bar-layer");
    ASSERT_TRUE(bar);
    const ImGuiID want = bar->GetID(id);
    const gui::Rect drawn = drawn_bounds(bar);
    for (float y = drawn.y0 + 6; y < drawn.y1; y += 12)
        for (float x = drawn.x0 + 6; x < drawn.x1; x += 12) {
            f.imgui.push(gui::Event::pointer_moved(x, y));
            f.frames(1);
            if (f.imgui.context()->HoveredId == want) {
                f.click(x, y);
                return;
            }
        }
    FAIL() << "no button " << id;
}

}  // namespace

// In the smallest windows, with the sidebar and the explorer shown, Fit and Tidy bring the cards
// into the part of the board that the control bar and the mini map leave free: no card lies under
// either, and at the smallest zoom the first starts at the board's left edge instead of being cut
// there by centring. An agent's card keeps its header and message box unscaled: at 760 × 480 it is
// taller than that part even at the smallest zoom, and starts at the board's top.
TEST(BoardFit, FitAndTidyKeepTheCardsClearOfTheBarAndTheMapInASmallWindow) {
    using app::TabKind;
    struct Case {
        float w, h;
        const char* button;
        TabKind kind;
    } cases[] = {
        {800, 500, "board-btn##Fit", TabKind::Claude},  {800, 500, "board-btn##Tidy", TabKind::Claude},
        {760, 480, "board-btn##Fit", TabKind::Shell},   {760, 480, "board-btn##Tidy", TabKind::Shell},
        {760, 480, "board-btn##Tidy", TabKind::Claude},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.button << " "
                                        << (c.kind == TabKind::Shell ? "shells" : "agents"));
        AppFrames f(true, c.w, c.h);
        app::Project& p = f.project_with({c.kind, c.kind, c.kind});
        p.canvas = true;
        f.q->hide_sidebar = false;
        f.q->show_explorer = true;
        f.frames(2);
        p.board.cards[1].x = 2500;  // out of line, for Tidy to put back
        p.board.cards[1].y = 900;
        f.frames(1);
        click_bar_button(f, c.button);
        f.frames(1);

        ImGuiContext* ctx = f.imgui.context();
        ImGuiWindow *central = ImGui::FindWindowByName("central"), *bar = layer_window(ctx, "board-bar-layer"),
                    *map = layer_window(ctx, "board-map-layer");
        ASSERT_TRUE(central && bar && map);
        const gui::Rect area = window_rect(central), bar_rect = drawn_bounds(bar), map_rect = drawn_bounds(map);
        const float room = std::min(bar_rect.y0, map_rect.y0) - area.y0;  // above both
        std::vector<gui::Rect> cards;
        for (const app::Tab& tab : p.tabs)
            for (const auto& card : p.board.cards)
                if (card.id == tab.id)
                    cards.push_back(app::board::card_rect(area, p.board, card, app::Quillmesh::card_chrome(tab)));
        ASSERT_EQ(cards.size(), 3u);
        for (const gui::Rect& r : cards) {
            SCOPED_TRACE(testing::Message() << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1);
            if (p.board.zoom == app::board::kMinZoom && r.height() > room) {
                EXPECT_EQ(r.y0, area.y0);
            } else {
                EXPECT_FALSE(overlap(r, bar_rect));
                EXPECT_FALSE(overlap(r, map_rect));
                EXPECT_GE(r.y0, area.y0);
            }
        }
        EXPECT_GE(cards[0].x0, area.x0);
        EXPECT_TRUE(overlap(cards[0], area));
    }
}

// With the side panels dragged wide the board is narrow: its mini map shrinks with it, or is not
// drawn at all, and never runs past the board or the window.
TEST(BoardMap, TheMapStaysOnTheBoardWithWideSidePanels) {
    struct Case {
        float w, h, sidebar, explorer;
    } cases[] = {
        {800, 500, 360, 230},
        {800, 500, 360, 420},
        {760, 480, 360, 160},
        {760, 480, 224, 230},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " sidebar " << c.sidebar << " explorer " << c.explorer);
        AppFrames f(true, c.w, c.h);
        f.project_with({app::TabKind::Claude, app::TabKind::Claude}).canvas = true;
        f.q->hide_sidebar = false;
        f.q->show_explorer = true;
        f.q->sidebar_width = c.sidebar;
        f.q->explorer_width = c.explorer;
        f.frames(2);
        ImGuiWindow* central = ImGui::FindWindowByName("central");
        ASSERT_TRUE(central);
        const gui::Rect area = window_rect(central);
        if (ImGuiWindow* map = layer_window(f.imgui.context(), "board-map-layer")) {
            const gui::Rect drawn = drawn_bounds(map);
            EXPECT_TRUE(within(drawn, area)) << drawn.x0 << "," << drawn.y0 << " " << drawn.x1 << "," << drawn.y1;
            EXPECT_TRUE(within(drawn, {0, 0, c.w, c.h}));
        }
    }
}
