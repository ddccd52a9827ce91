// The taskbar's arithmetic: button widths, label lengths, where the buttons go, the project's dot,
// the clock and the hover texts.
#include <gtest/gtest.h>

#include "app/taskbar_layout.h"

using app::Indicator;
using app::TabSignal;
using app::TabStatus;

TEST(TaskbarWidths, FollowTheShareOfTheRoomWithinTheirLimits) {
    struct Case {
        float avail;
        std::size_t projects, tabs;
        float pw, tw;
    } cases[] = {
        {600, 3, 4, 90, 75},     // (600 − 270 − 3·(2 + 4) − 12) / 4
        {600, 0, 0, 132, 170},   // no project: max(P, 1) and max(T, 1) keep the formulas finite
        {600, 1, 0, 132, 170},   // 270 → 132; a lone tab would be far wider than 170
        {600, 12, 30, 70, 44},   // both at their floors
        {1200, 4, 2, 132, 170},  // both at their ceilings
        {900, 5, 3, 81, 154},    // 900·0.45/5; (900 − 405 − 3·(4 + 3) − 12) / 3
    };
    for (const Case& c : cases) {
        app::TaskbarWidths w = app::taskbar_widths(c.avail, c.projects, c.tabs);
        EXPECT_FLOAT_EQ(w.project, c.pw) << c.avail << " " << c.projects << " " << c.tabs;
        EXPECT_FLOAT_EQ(w.tab, c.tw) << c.avail << " " << c.projects << " " << c.tabs;
    }
}

TEST(TaskbarStartButton, IsWideEnoughForItsShortcutLabel) {
    EXPECT_EQ(app::start_button_width(true, 100), 76);
    EXPECT_EQ(app::start_button_width(false, 14), 58);       // the one-glyph label of the design
    EXPECT_EQ(app::start_button_width(false, 40.2f), 74);    // 27 + 40.2 + 6, up to a whole pixel
}

TEST(TaskbarLabels, HoldSevenPixelsACharacterAndAtLeastThree) {
    struct Case {
        float width, reserved;
        std::size_t chars;
    } cases[] = {
        {90, 30, 8},  // a project label
        {90, 42, 6},  // with its dot: 6.86 goes down to 6
        {75, 26, 7},  // a tab label
        {44, 26, 3},  // 2.57, raised to the floor
        {20, 26, 3},  // negative room still shows three
    };
    for (const Case& c : cases) EXPECT_EQ(app::label_chars(c.width, c.reserved), c.chars) << c.width;
}

TEST(TaskbarLayout, TheActiveProjectsTabsFollowItAndTheNextProjectStartsNinePixelsAfterThem) {
    // 1000 wide: start 3..79, xs = 90, tray from 911, xe = 905, avail 815.
    const gui::Rect bar{0, 500, 1000, 532};
    const app::TaskbarLayout l = app::taskbar_layout(bar, 76, {0, 2, 5}, 2, 2);
    EXPECT_EQ(l.start, (gui::Rect{3, 504, 79, 528}));
    EXPECT_FLOAT_EQ(l.separator_x, 84);
    EXPECT_EQ(l.tray, (gui::Rect{911, 504, 997, 528}));
    const float pw = l.widths.project, tw = l.widths.tab;
    EXPECT_FLOAT_EQ(pw, 815 * 0.45f / 3);

    ASSERT_EQ(l.buttons.size(), 5u);
    const float x1 = 90 + pw + 3, tab0 = x1 + pw + 3, tab1 = tab0 + tw + 3, x3 = tab1 + tw + 9;
    struct Want {
        std::size_t project;
        std::optional<std::size_t> tab;
        float x0, width;
    } want[] = {{0, {}, 90, pw}, {2, {}, x1, pw}, {2, 0, tab0, tw}, {2, 1, tab1, tw}, {5, {}, x3, pw}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(l.buttons[i].project, want[i].project) << i;
        EXPECT_EQ(l.buttons[i].tab, want[i].tab) << i;
        EXPECT_FLOAT_EQ(l.buttons[i].rect.x0, want[i].x0) << i;
        EXPECT_FLOAT_EQ(l.buttons[i].rect.width(), want[i].width) << i;
        EXPECT_EQ(l.buttons[i].rect.y0, 504) << i;
        EXPECT_EQ(l.buttons[i].rect.y1, 528) << i;
    }
    ASSERT_TRUE(l.plate);
    EXPECT_EQ(*l.plate, (gui::Rect{x1 - 2, 502, tab1 + tw + 2, 530}));
}

TEST(TaskbarLayout, WhatWouldCrossTheEndIsLeftOut) {
    // 700 wide: xs = 90, xe = 605; pw = 515·0.45/2 = 115.875, tw at its floor 44.
    const gui::Rect bar{0, 0, 700, 32};
    app::TaskbarLayout l = app::taskbar_layout(bar, 76, {0, 1}, 0, 12);
    for (const app::TaskButton& b : l.buttons) EXPECT_LE(b.rect.x1, 605) << b.project;
    // Tabs from 208.875, 47 apart: eight fit; the ninth and project 1 would cross xe.
    ASSERT_EQ(l.buttons.size(), 9u);
    EXPECT_EQ(l.buttons.back().project, 0u);
    EXPECT_EQ(l.buttons.back().tab, 7u);

    // A project without tabs: the plate hugs its button and the next one starts 9 px after it.
    l = app::taskbar_layout(bar, 58, {0, 1}, 0, 0);
    ASSERT_EQ(l.buttons.size(), 2u);
    EXPECT_EQ(l.start.width(), 58);
    EXPECT_FLOAT_EQ(l.buttons[1].rect.x0, l.buttons[0].rect.x1 + 9);
    EXPECT_EQ(*l.plate, (gui::Rect{l.buttons[0].rect.x0 - 2, 2, l.buttons[0].rect.x1 + 2, 30}));

    // No open project: nothing but the start button, the separator and the tray.
    l = app::taskbar_layout(bar, 76, {}, 0, 0);
    EXPECT_TRUE(l.buttons.empty());
    EXPECT_FALSE(l.plate);
}

TEST(TaskbarIndicator, AskingBeatsWorkingWhichBeatsAnUnseenFinish) {
    struct Case {
        std::vector<TabSignal> tabs;
        Indicator want;
    } cases[] = {
        {{}, Indicator::None},
        {{{TabStatus::Ready, false}, {TabStatus::Ended, false}}, Indicator::None},
        {{{TabStatus::Working, false}, {TabStatus::YourMove, false}}, Indicator::Attention},
        {{{TabStatus::Unseen, true}, {TabStatus::Working, false}}, Indicator::Working},
        {{{TabStatus::Ready, false}, {TabStatus::Unseen, true}}, Indicator::Unseen},
        {{{TabStatus::YourMove, true}}, Indicator::Attention},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(app::project_indicator(cases[i].tabs), cases[i].want) << i;
}

TEST(TaskbarClock, ShowsATwelveHourDial) {
    struct Case {
        int hour, minute;
        const char* want;
    } cases[] = {
        {0, 5, "12:05 AM"}, {12, 30, "12:30 PM"}, {9, 7, "9:07 AM"}, {11, 59, "11:59 AM"}, {13, 0, "1:00 PM"},
        {23, 45, "11:45 PM"},
    };
    for (const Case& c : cases) EXPECT_EQ(app::clock_text(c.hour, c.minute), c.want);
}

TEST(TaskbarClock, ReadsTheLocalTime) {
    setenv("TZ", "XST-5:30", 1);  // 5:30 east of UTC, so the minutes move too; no zone files needed
    tzset();
    EXPECT_EQ(app::clock_text_at(0), "5:30 AM");
    EXPECT_EQ(app::clock_text_at((18 * 3600 + 40 * 60) * 1000ull), "12:10 AM");
    unsetenv("TZ");
    tzset();
}

TEST(TaskbarHover, CountsInWords) {
    EXPECT_EQ(app::project_hover("site", 1), "site · 1 tab");
    EXPECT_EQ(app::project_hover("site", 0), "site · 0 tabs");
    EXPECT_EQ(app::project_hover("site", 3), "site · 3 tabs");
    EXPECT_EQ(app::working_hover(1), "1 agent is working");
    EXPECT_EQ(app::working_hover(3), "3 agents are working");
}
