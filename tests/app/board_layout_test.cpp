// The board's geometry: placing, tidying, bounds, the view's zoom, fit, grid and map, the card
// sizes on screen, the team lines and the preview text, and the layout's trip through state.json.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/board/board_save.h"
#include "app/board/preview_card.h"
#include "app/board/team_lines.h"
#include "app/board/view_math.h"
#include "app/board/view_room.h"
#include "app/save_file.h"

using app::board::BoardSave;
using app::board::CardSave;
using app::board::SubCardSave;

namespace {

const gui::Rect kArea{0, 0, 1000, 700};

BoardSave with_cards(std::vector<CardSave> cards) {
    BoardSave b;
    b.cards = std::move(cards);
    return b;
}

}  // namespace

TEST(BoardLayout, OccupiedCountsTheSixteenUnitMarginInclusive) {
    BoardSave b = with_cards({{1, 0, 0, 760, 480}});
    struct Case {
        gui::Rect r;
        bool occupied;
    } cases[] = {
        {{776, 0, 900, 100}, true},        // exactly 16 right of the right edge
        {{776.001f, 0, 900, 100}, false},  // just past it
        {{-116, -116, -16, -16}, true},    // touches the margin above-left
        {{0, 496.01f, 10, 600}, false},    // below
        {{100, 100, 200, 200}, true},      // inside
        {{NAN, 0, 10, 10}, false},         // a NaN compares false
    };
    for (const Case& c : cases) EXPECT_EQ(b.occupied(c.r), c.occupied) << c.r.x0 << "," << c.r.y0;
    b.cards.clear();
    b.conv_cards.push_back({"c", 2000, 0, 520, 400});
    EXPECT_TRUE(b.occupied({2100, 100, 2200, 200}));
}

TEST(BoardLayout, BoundsSpanEveryKindOfCard) {
    BoardSave b;
    EXPECT_FALSE(b.bounds());
    b.subs.push_back({"s", 100, 900, 460, 340});
    EXPECT_EQ(*b.bounds(), (gui::Rect{100, 900, 560, 1240}));
    b.cards.push_back({1, -50, 0, 760, 480});
    b.conv_cards.push_back({"c", 2000, 10, 520, 400});
    EXPECT_EQ(*b.bounds(), (gui::Rect{-50, 0, 2520, 1240}));
    b.cards.push_back({2, NAN, 0, 760, 480});  // ignored by min and max
    EXPECT_EQ(b.bounds()->x0, -50);
}

TEST(BoardLayout, ConversationSpotsGoRightOfTheAgentCards) {
    BoardSave b;
    EXPECT_EQ(b.conv_spot(), (std::array<float, 2>{160, 0}));
    b.cards.push_back({1, 0, 0, 760, 480});
    EXPECT_EQ(b.conv_spot(), (std::array<float, 2>{920, 0}));
    b.conv_cards.push_back({"a", 920, 0, 520, 400});
    EXPECT_EQ(b.conv_spot(), (std::array<float, 2>{1464, 0}));
    // Every one of the 243 spots taken: the first spot, on top of another card.
    b.conv_cards.clear();
    for (int i = 0; i <= 80; ++i)
        for (int k = 0; k < 3; ++k) b.conv_cards.push_back({"c", 920 + float(k) * 544, float(i) * 424, 520, 400});
    EXPECT_EQ(b.conv_spot(), (std::array<float, 2>{920, 0}));
}

TEST(BoardLayout, TidyLaysGivenTabsInRowsAndForgetsHelpers) {
    BoardSave b = with_cards({{5, 33, 44, 100, 100}, {2, 1, 2, 300, 300}, {7, 9, 9, 500, 500}});
    b.subs.push_back({"s", 0, 0, 1, 1});
    b.conv_cards.push_back({"c", 0, 0, 1, 1});
    b.tidy({5, 9, 2});
    EXPECT_EQ(b.cards[0], (CardSave{5, 0, 0, 760, 480}));
    EXPECT_EQ(b.cards[1], (CardSave{2, 1600, 0, 760, 480}));
    EXPECT_EQ(b.cards[2], (CardSave{7, 9, 9, 500, 500}));  // not given: stays
    EXPECT_TRUE(b.subs.empty());
    EXPECT_TRUE(b.conv_cards.empty());
    b.tidy({1, 2, 3, 7});
    EXPECT_EQ(b.cards[2], (CardSave{7, 0, 1308, 760, 480}));
}

TEST(BoardLayout, NewCardsGoOnTheGridOrBelowTheirLead) {
    // Workers of a lead at the origin fill a row below it, three wide, then the next row.
    BoardSave b;
    app::board::keep_agent_cards(b, {{1, {}}, {2, 1}, {3, 1}, {4, 1}, {5, 1}});
    std::vector<std::array<float, 2>> want = {{0, 0}, {0, 620}, {784, 620}, {1568, 620}, {0, 1124}};
    ASSERT_EQ(b.cards.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(b.cards[i].x, want[i][0]) << i;
        EXPECT_EQ(b.cards[i].y, want[i][1]) << i;
    }
    EXPECT_EQ(b.order, (std::vector<std::uint64_t>{1, 2, 3, 4, 5}));

    // A tab whose lead has no card takes the grid spot of the cards already there.
    BoardSave g = with_cards({{1, 0, 0, 760, 480}, {2, 800, 0, 760, 480}, {3, 1600, 0, 760, 480}});
    app::board::keep_agent_cards(g, {{1, {}}, {2, {}}, {3, {}}, {9, 42}});
    EXPECT_EQ(g.cards.back(), (CardSave{9, 0, 520, 760, 480}));
}

TEST(BoardLayout, BookkeepingFollowsTheTabs) {
    BoardSave b = with_cards({{1, 0, 0, 760, 480}, {8, 5, 5, 760, 480}});
    b.order = {8, 1, 8};
    b.zoom = -1;
    app::board::keep_agent_cards(b, {{1, {}}, {3, {}}});
    ASSERT_EQ(b.cards.size(), 2u);
    EXPECT_EQ(b.cards[0].id, 1u);
    EXPECT_EQ(b.cards[1].id, 3u);
    EXPECT_EQ(b.order, (std::vector<std::uint64_t>{1, 3}));
    EXPECT_EQ(b.zoom, 0.75f);
}

TEST(BoardLayout, SubAgentCardsGoBelowTheirParentTwoWide) {
    BoardSave b = with_cards({{1, 0, 0, 760, 480}});
    SubCardSave first = app::board::place_sub_card(b, "a", b.cards[0]);
    EXPECT_EQ(first, (SubCardSave{"a", 0, 620, 460, 340}));
    b.subs.push_back(first);
    EXPECT_EQ(app::board::place_sub_card(b, "b", b.cards[0]), (SubCardSave{"b", 484, 620, 460, 340}));
}

TEST(BoardView, CardSizeKeepsTheChromeUnscaled) {
    BoardSave b;
    b.pan = {0, 0};
    b.zoom = 0.5f;
    struct Case {
        CardSave card;
        float chrome, w, h;
    } cases[] = {
        {{1, 0, 0, 760, 480}, app::board::card_chrome(false, 36), 389, 261.5f},
        {{1, 0, 0, 760, 480}, app::board::card_chrome(true, 36), 389, 285.5f},
        {{1, 0, 0, 10, 10}, app::board::card_chrome(false, 36), 18 + 40 * 0.5f, 43 + 30 * 0.5f},
    };
    for (const Case& c : cases) {
        gui::Rect r = app::board::card_rect(kArea, b, c.card, c.chrome);
        EXPECT_FLOAT_EQ(r.width(), c.w);
        EXPECT_FLOAT_EQ(r.height(), c.h);
    }
    b.zoom = 1;
    gui::Rect full = app::board::card_rect({10, 20, 1000, 700}, b, {1, 100, 50, 760, 480}, 43);
    EXPECT_EQ(full, (gui::Rect{110, 70, 870, 550}));
}

TEST(BoardView, ZoomAtThePointerKeepsItsBoardPointAndClamps) {
    struct Case {
        float zoom, d, want;
    } cases[] = {{1.0f, 2.0f, 1.6f}, {0.25f, 0.5f, 0.2f}, {0.75f, 1.1f, 0.825f}, {0.5f, 1 / 1.1f, 0.5f / 1.1f}};
    for (const Case& c : cases) {
        BoardSave b;
        b.zoom = c.zoom;
        b.pan = {37, -12};
        gui::Rect area{100, 50, 1100, 750};
        float qx = 420, qy = 333;
        float bx = (qx - area.x0 - b.pan[0]) / b.zoom, by = (qy - area.y0 - b.pan[1]) / b.zoom;
        app::board::zoom_at(b, area, qx, qy, c.d);
        EXPECT_FLOAT_EQ(b.zoom, c.want);
        EXPECT_NEAR(area.x0 + b.pan[0] + bx * b.zoom, qx, 1e-3);
        EXPECT_NEAR(area.y0 + b.pan[1] + by * b.zoom, qy, 1e-3);
    }
}

namespace {

const app::board::ChromeOf kHeaderOnly = [](std::uint64_t) { return app::board::card_chrome(false, 36); };

}  // namespace

TEST(BoardView, FitCentresTheCardsInTheRoomAtMostAtFullSize) {
    const gui::Rect room{40, 60, 960, 640};
    BoardSave b = with_cards({{1, 30, 40, 760, 480}});
    app::board::fit(b, kArea, room, kHeaderOnly);
    EXPECT_FLOAT_EQ(b.zoom, 1.0f);
    EXPECT_FLOAT_EQ(b.pan[0], 120 - 30);
    EXPECT_FLOAT_EQ(b.pan[1], 110 - 40);

    // Far apart: the smallest zoom, and the first card at the room's top-left.
    BoardSave wide = with_cards({{1, 0, 0, 760, 480}, {2, 9000, 0, 760, 480}});
    app::board::fit(wide, kArea, room, kHeaderOnly);
    EXPECT_FLOAT_EQ(wide.zoom, 0.2f);
    EXPECT_FLOAT_EQ(wide.pan[0], 40);
    EXPECT_FLOAT_EQ(app::board::card_rect(kArea, wide, wide.cards[0], 43).y0, 60 + (580 - (43 + 437 * 0.2f)) / 2);

    BoardSave empty;
    app::board::fit(empty, kArea, room, kHeaderOnly);
    EXPECT_EQ(empty, BoardSave{});

    BoardSave flat = with_cards({{1, 0, 0, 0, 0}});
    flat.subs.push_back({"s", 0, 0, 0, 0});
    app::board::fit(flat, kArea, room, kHeaderOnly);
    EXPECT_TRUE(std::isfinite(flat.zoom) && std::isfinite(flat.pan[0]));
}

// The header and the message box keep their size at every zoom: the zoom Fit picks leaves room
// for them, down to the smallest zoom, where what is left starts at the room's top-left.
TEST(BoardView, FitLeavesRoomForTheUnscaledChrome) {
    const app::board::ChromeOf with_box = [](std::uint64_t) { return app::board::card_chrome(true, 36); };
    BoardSave row = with_cards({{1, 0, 0, 760, 480}, {2, 800, 0, 760, 480}, {3, 1600, 0, 760, 480}});
    struct Case {
        gui::Rect room;
        float zoom;
    } cases[] = {
        {{0, 0, 2000, 700}, (2000 - 32 - 18) / (2360 - 18.0f)},
        {{0, 0, 1200, 230}, (230 - 32 - 91) / (480 - 91.0f)},
        {{100, 40, 446, 220}, 0.2f},
    };
    for (const Case& c : cases) {
        BoardSave b = row;
        app::board::fit(b, {0, 0, 3000, 900}, c.room, with_box);
        EXPECT_NEAR(b.zoom, c.zoom, 1e-5) << c.room.x1;
        for (const CardSave& card : b.cards) {
            gui::Rect r = app::board::card_rect({0, 0, 3000, 900}, b, card, with_box(card.id));
            EXPECT_GE(r.y0, c.room.y0) << c.room.x1;
            EXPECT_LE(r.y1, c.room.y1) << c.room.x1;
            if (b.zoom > 0.2f) {
                EXPECT_LE(r.x1, c.room.x1) << c.room.x1;
            }
        }
        EXPECT_GE(app::board::card_rect({0, 0, 3000, 900}, b, b.cards[0], 91).x0, c.room.x0) << c.room.x1;
    }
}

TEST(BoardView, TheFreeRoomEndsAboveTheBarAndTheMap) {
    const gui::Rect area{0, 0, 1000, 700}, bar{340, 650, 986, 688}, map{14, 560, 214, 686};
    EXPECT_EQ(app::board::free_room(area, map, bar), (gui::Rect{0, 0, 1000, 550}));
    EXPECT_EQ(app::board::free_room(area, std::nullopt, bar), (gui::Rect{0, 0, 1000, 640}));
    // Too short to hold a card: the whole board.
    EXPECT_EQ(app::board::free_room({0, 600, 1000, 700}, map, bar), (gui::Rect{0, 600, 1000, 700}));
}

// A chosen card is moved by the least into the room, and kept from its edges; zoomed out only
// when it is larger than the room; a card already there stays.
TEST(BoardView, BringingACardIntoViewMovesItTheLeast) {
    const gui::Rect area{100, 50, 1100, 750}, room{100, 50, 1100, 600};
    struct Case {
        const char* what;
        CardSave card;
        float zoom, want_zoom;
        gui::Rect want;  // on screen
    } cases[] = {
        {"right of the view", {1, 2000, 0, 760, 480}, 0.75f, 0.75f, {1100 - 16 - 574.5f, 90, 1100 - 16, 460.75f}},
        {"above it", {1, 0, -1000, 760, 480}, 0.75f, 0.75f, {140, 66, 714.5f, 436.75f}},
        {"in it", {1, 100, 100, 760, 480}, 0.75f, 0.75f, {215, 165, 789.5f, 535.75f}},
        {"taller than the room", {1, 0, 0, 760, 1200}, 0.75f, (550 - 32 - 43) / 1157.0f, {}},
    };
    for (const Case& c : cases) {
        BoardSave b;
        b.zoom = c.zoom;
        app::board::bring_into_view(b, area, room, c.card, 43);
        gui::Rect r = app::board::card_rect(area, b, c.card, 43);
        EXPECT_NEAR(b.zoom, c.want_zoom, 1e-5) << c.what;
        if (c.want.x1 > 0) {
            EXPECT_NEAR(r.x0, c.want.x0, 1e-3) << c.what;
            EXPECT_NEAR(r.y0, c.want.y0, 1e-3) << c.what;
            EXPECT_NEAR(r.x1, c.want.x1, 1e-3) << c.what;
            EXPECT_NEAR(r.y1, c.want.y1, 1e-3) << c.what;
        }
        EXPECT_TRUE(r.x0 >= room.x0 && r.y0 >= room.y0 && r.x1 <= room.x1 && r.y1 <= room.y1) << c.what;
    }
    // Too large even at the smallest zoom: its top-left corner at the room's.
    BoardSave b;
    app::board::bring_into_view(b, area, {100, 50, 200, 120}, {1, 500, 500, 760, 480}, 43);
    EXPECT_FLOAT_EQ(b.zoom, 0.2f);
    gui::Rect r = app::board::card_rect(area, b, {1, 500, 500, 760, 480}, 43);
    EXPECT_FLOAT_EQ(r.x0, 100);
    EXPECT_FLOAT_EQ(r.y0, 50);
}

TEST(BoardView, ZoomAboutTheCentreAndItsLabel) {
    BoardSave b;
    b.pan = {0, 0};
    b.zoom = 1;
    app::board::zoom_centre(b, kArea, 2);
    EXPECT_FLOAT_EQ(b.zoom, 1.6f);
    EXPECT_FLOAT_EQ(b.pan[0], 500 - 500 * 1.6f);
    EXPECT_EQ(app::board::zoom_label(0.75f), "75%");
    EXPECT_EQ(app::board::zoom_label(1.6f), "160%");
    EXPECT_EQ(app::board::zoom_label(0.2f), "20%");
}

TEST(BoardView, DotsShowAboveASevenPointStep) {
    BoardSave b;
    b.zoom = 0.25f;
    EXPECT_FALSE(app::board::dot_grid(kArea, b));
    b.zoom = 0.26f;
    b.pan = {-10, 50};
    auto g = app::board::dot_grid({5, 5, 100, 100}, b);
    ASSERT_TRUE(g);
    EXPECT_FLOAT_EQ(g->step, 7.28f);
    EXPECT_NEAR(g->x0, 5 + (7.28f * 2 - 10), 1e-4);  // wrapped into [0, step)
    EXPECT_NEAR(g->y0, 5 + std::fmod(50.0f, 7.28f), 1e-4);
}

TEST(BoardView, MiniMapSpansCardsAndViewAndClickCentres) {
    BoardSave b = with_cards({{1, 5000, 3000, 760, 480}});
    b.pan = {40, 40};
    b.zoom = 0.75f;
    auto m = app::board::mini_map(kArea, b);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->rect, (gui::Rect{14, 560, 214, 686}));
    EXPECT_FLOAT_EQ(m->lo_x, -40 / 0.75f - 60);
    EXPECT_FLOAT_EQ(m->hi_x, 5760 + 60);
    // Clicking the card's centre on the map brings it to the area's centre.
    gui::Rect card = m->to_map({5000, 3000, 5760, 3480});
    app::board::map_click(b, kArea, *m, (card.x0 + card.x1) / 2, (card.y0 + card.y1) / 2);
    EXPECT_NEAR(b.pan[0] + 5380 * b.zoom, 500, 1e-2);
    EXPECT_NEAR(b.pan[1] + 3240 * b.zoom, 350, 1e-2);
    EXPECT_FALSE(app::board::mini_map(kArea, BoardSave{}));
}

// A board narrower or lower than the map gets a smaller one; one too small for a map worth
// reading gets none. The map never leaves the board.
TEST(BoardView, TheMiniMapStaysOnASmallBoard) {
    BoardSave b = with_cards({{1, 0, 0, 760, 480}});
    struct Case {
        gui::Rect area;
        std::optional<gui::Rect> want;
    } cases[] = {
        {{500, 0, 710, 400}, gui::Rect{514, 260, 696, 386}},
        {{0, 0, 1000, 120}, gui::Rect{14, 14, 214, 106}},
        {{0, 0, 100, 400}, std::nullopt},
        {{0, 0, 1000, 70}, std::nullopt},
    };
    for (const Case& c : cases) {
        auto m = app::board::mini_map(c.area, b);
        ASSERT_EQ(m.has_value(), c.want.has_value()) << c.area.x1;
        if (!m) continue;
        EXPECT_EQ(m->rect, *c.want);
        // What it shows stays inside its frame.
        gui::Rect card = m->to_map({0, 0, 760, 480});
        EXPECT_TRUE(card.x0 >= m->rect.x0 + 5.99f && card.x1 <= m->rect.x1 - 5.99f) << c.area.x1;
        EXPECT_TRUE(card.y0 >= m->rect.y0 + 5.99f && card.y1 <= m->rect.y1 - 5.99f) << c.area.x1;
    }
}

TEST(BoardView, BarTextsAndTheHelpersButton) {
    BoardSave b;
    EXPECT_EQ(app::board::count_text(1, b), "1 agent");
    b.subs.push_back({"s", 0, 0, 1, 1});
    b.subs.push_back({"t", 0, 0, 1, 1});
    b.conv_cards.push_back({"c", 0, 0, 1, 1});
    EXPECT_EQ(app::board::count_text(3, b), "3 agents · 2 helpers · 1 other");
    b.show_convs = false;
    EXPECT_EQ(app::board::count_text(3, b), "3 agents · 2 helpers");

    EXPECT_EQ(app::board::helpers_label(b), "Helpers: all");
    app::board::helpers_click(b);
    EXPECT_EQ(app::board::helpers_label(b), "Helpers: working");
    b.hidden_convs.push_back("c");
    EXPECT_EQ(app::board::helpers_label(b), "Show closed");
    app::board::helpers_click(b);
    EXPECT_TRUE(b.hidden_convs.empty());
    EXPECT_FALSE(b.running_only);
}

TEST(TeamLines, DirectionComesFromTheMeanOfTheMembers) {
    gui::Rect lead{0, 0, 100, 100};
    // Two workers below and one far to the right: the mean is below enough, all three run down.
    std::vector<app::board::TeamMember> members = {{{0, 300, 100, 400}}, {{150, 300, 250, 400}}, {{600, 0, 700, 100}}};
    auto p = app::board::team_paths(lead, members, 1);
    EXPECT_EQ(p.start.x, 50);
    EXPECT_EQ(p.start.y, 100);
    ASSERT_EQ(p.paths.size(), 3u);
    EXPECT_EQ(p.paths[0].back().y, 300);
    EXPECT_EQ(p.paths[2].back().y, 0);  // enters the far card from its top
    EXPECT_EQ(p.paths[2].back().x, 650);
    // The bus sits halfway to the nearest end.
    float bus = std::numeric_limits<float>::infinity();
    for (ImVec2 q : p.paths[0]) bus = std::fmin(bus, std::fabs(q.y - 50));
    bool on_bus = false;
    for (ImVec2 q : p.paths[1]) on_bus = on_bus || q.y == 50;
    EXPECT_TRUE(on_bus);

    // Mostly sideways: from the lead's right edge to the member's left edge.
    auto side = app::board::team_paths(lead, {{{400, 60, 500, 160}}}, 1);
    EXPECT_EQ(side.start.x, 100);
    EXPECT_EQ(side.start.y, 50);
    EXPECT_EQ(side.paths[0].back().x, 400);
    EXPECT_EQ(side.paths[0].back().y, 110);
    // Above: from the top edge to the member's bottom edge.
    auto up = app::board::team_paths(lead, {{{0, -400, 100, -300}}}, 1);
    EXPECT_EQ(up.start.y, 0);
    EXPECT_EQ(up.paths[0].back().y, -300);
}

TEST(TeamLines, CornersRoundWithinTheirSegmentsAndStraightLinesStayPlain) {
    gui::Rect lead{0, 0, 100, 100};
    // Straight below: both corners collapse (r < 0.5) into one point, the duplicate dropped.
    auto straight = app::board::team_paths(lead, {{{0, 300, 100, 400}}}, 1);
    ASSERT_EQ(straight.paths[0].size(), 3u);
    // Offset by 6: the corner radius is limited by half the 6-point jog.
    auto jog = app::board::team_paths(lead, {{{6, 300, 106, 400}}}, 1);
    const auto& path = jog.paths[0];
    EXPECT_GT(path.size(), 4u);
    for (std::size_t i = 1; i < path.size(); ++i) {
        float dx = path[i].x - path[i - 1].x, dy = path[i].y - path[i - 1].y;
        EXPECT_GE(std::sqrt(dx * dx + dy * dy), 0.1f);
        EXPECT_GE(path[i].x, 50 - 1e-3);
        EXPECT_LE(path[i].x, 56 + 1e-3);
    }
}

TEST(TeamLines, DashesTravelFromTheLead) {
    EXPECT_FLOAT_EQ(app::board::dash_offset(0, 1), 0);  // 14k wraps into [0, 14k)
    float a = app::board::dash_offset(0.1f, 1), b = app::board::dash_offset(0.2f, 1);
    EXPECT_FLOAT_EQ(a, 14 - 4);
    EXPECT_FLOAT_EQ(b, 14 - 8);
    EXPECT_FLOAT_EQ(app::board::dash_offset(0.1f, 0.2f), 7 - 2);  // k never below 0.5

    std::vector<ImVec2> line = {{0, 0}, {10, 0}, {10, 20}};
    auto runs = app::board::dashes(line, 8, 6, 0);
    ASSERT_EQ(runs.size(), 3u);  // 0–8, 14–22, 28–30
    EXPECT_EQ(runs[0].front().x, 0);
    EXPECT_EQ(runs[0].back().x, 8);
    EXPECT_NEAR(runs[1].front().y, 4, 1e-4);
    EXPECT_NEAR(runs[1].back().y, 12, 1e-4);
    auto bent = app::board::dashes(line, 8, 6, 11);  // a gap of 3, then a dash around the corner
    ASSERT_FALSE(bent.empty());
    EXPECT_EQ(bent[0].size(), 3u);
    auto shifted = app::board::dashes(line, 8, 6, 10);  // starts in a gap for 4 points
    EXPECT_NEAR(shifted[0].front().x, 4, 1e-4);
}

TEST(Preview, LastNonBlankLinesCutAndMarksTurnedToBullets) {
    std::string screen = "first\n   \nsecond  \n\u23FA third line is long\n\u25CF x\n\n";
    auto lines = app::board::preview_lines(screen, 2, 10);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "\u2022 third li");
    EXPECT_EQ(lines[1], "\u2022 x");
    EXPECT_EQ(app::board::preview_lines("", 3, 10).size(), 0u);
    EXPECT_EQ(app::board::preview_line_count(50), 1u);  // a 50-point card still shows one line
    EXPECT_EQ(app::board::preview_line_count(10), 1u);
    EXPECT_EQ(app::board::preview_line_count(41 + 90), 10u);
    EXPECT_EQ(app::board::preview_line_chars(16 + 44), 10u);
    EXPECT_EQ(app::board::preview_line_chars(0), 4u);
}

TEST(BoardSaved, LayoutRoundTripsThroughTheStateFile) {
    app::SaveFile file;
    app::ProjectSave project;
    project.path = "/p";
    BoardSave& b = project.board;
    b.pan = {-123.25f, 0.1f};
    b.zoom = 0.45f;
    b.cards = {{7, 1.5f, -2.25f, 333.3f, 200}};
    b.order = {7};
    b.subs = {{"agent-1", 0, 620, 460, 340}};
    b.hidden = {"x"};
    b.conv_cards = {{"conv", 920, 0, 520, 400}};
    b.show_convs = false;
    file.projects.push_back(project);
    auto back = app::read_state(app::write_state(file));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->projects.at(0).board, b);

    // A card that lost its numbers is dropped rather than written as a null no read accepts.
    file.projects[0].board.cards.push_back({8, NAN, 0, 760, 480});
    file.projects[0].board.subs.push_back({"bad", 0, INFINITY, 460, 340});
    app::board::sanitise(file.projects[0].board);
    auto again = app::read_state(app::write_state(file));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->projects.at(0).board, b);
}
