// The top bar's geometry in a narrow window: the branch chip never reaches under the view switch,
// and the strip's scroll hints have room of their own beside the chips.
#include "app/topbar_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

bool overlap(const gui::Rect& a, const gui::Rect& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

TEST(TopbarLayout, TheFolderAndBranchShareTheRowWithoutReachingTheViewSwitch) {
    constexpr float kGap = 8;
    const float full_chip = app::branch_chip_width(30);  // "main" is about 30 px wide
    struct Case {
        float room, folder;
        std::optional<float> branch;
        float want_folder, want_branch;
    } cases[] = {
        {400, 140, 30, 140, 30},                          // everything whole
        {full_chip + kGap + 60, 140, 30, 60, 30},         // the folder cut
        {full_chip + kGap + 10, 140, 30, 0, 30},          // no room for a folder worth showing
        {full_chip - 2, 140, 30, 0, 28},                  // the branch's name cut
        {app::branch_chip_width(20), 140, 30, 0, 0},      // too little of the name: no chip at all
        {3, 140, 30, 0, 0},                               // a sliver
        {-40, 140, 30, 0, 0},                             // the name took more than the row
        {100, 140, std::nullopt, 100, 0},                 // no branch: the folder takes the row
        {16, 12, std::nullopt, 12, 0},                    // a short folder shows whole
    };
    for (const Case& c : cases) {
        const app::ProjectRowRoom got = app::share_project_row(c.room, kGap, c.folder, c.branch);
        EXPECT_FLOAT_EQ(got.folder, c.want_folder) << c.room;
        EXPECT_FLOAT_EQ(got.branch, c.want_branch) << c.room;
        // Laid out as the row draws them, from x = 0, against a view switch from x = room on.
        const gui::Rect view_switch{std::max(c.room, 0.0f), 0, std::max(c.room, 0.0f) + 200, 26};
        float x = 0;
        if (got.folder > 0) {
            EXPECT_FALSE(overlap({x, 6, x + got.folder, 20}, view_switch)) << c.room;
            x += got.folder + kGap;
        }
        if (got.branch > 0) {
            EXPECT_FALSE(overlap({x, 4, x + app::branch_chip_width(got.branch), 22}, view_switch)) << c.room;
        }
    }
}

TEST(TopbarLayout, ScrollHintsGetTheirOwnRoomOnlyWhileTheChipsOverflow) {
    const gui::Rect strip{100, 40, 400, 68};
    struct Case {
        float chips;
        bool hints;
    } cases[] = {{250, false}, {300, false}, {301, true}, {2000, true}};
    for (const Case& c : cases) {
        const app::StripParts parts = app::tab_strip_parts(strip, c.chips);
        ASSERT_EQ(parts.before.has_value(), c.hints) << c.chips;
        ASSERT_EQ(parts.after.has_value(), c.hints) << c.chips;
        EXPECT_GE(parts.chips.x0, strip.x0);
        EXPECT_LE(parts.chips.x1, strip.x1);
        if (!c.hints) {
            EXPECT_EQ(parts.chips.width(), strip.width());
            continue;
        }
        EXPECT_FALSE(overlap(*parts.before, parts.chips)) << c.chips;
        EXPECT_FALSE(overlap(*parts.after, parts.chips)) << c.chips;
        EXPECT_EQ(parts.before->x0, strip.x0);
        EXPECT_EQ(parts.after->x1, strip.x1);
        EXPECT_GT(parts.chips.width(), 0);
    }
    // A strip with hardly room for chips keeps all of it for them.
    const app::StripParts tiny = app::tab_strip_parts({0, 0, 40, 28}, 500);
    EXPECT_FALSE(tiny.before);
    EXPECT_EQ(tiny.chips.width(), 40);
}

// Scrolls are whole pixels from 0 to the most, as the toolkit keeps them.
TEST(TopbarLayout, TheStripsScrollIsClampedToWholePixelsWithinItsRange) {
    struct Case {
        float scroll, view, content, want;
    } cases[] = {
        {-5, 100, 300, 0},    {12.7f, 100, 300, 12}, {250, 100, 300, 200},
        {200, 100, 300, 200}, {50, 100, 80, 0},      {50, 100, 100, 0},  // everything fits
        {180, 100, 250, 150},                                            // the row got shorter
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::clamp_strip_scroll(c.scroll, c.view, c.content), c.want) << c.scroll << " " << c.content;
        EXPECT_EQ(app::chips_before(c.want), c.want > 0) << c.scroll;
    }
    EXPECT_TRUE(app::chips_after(199, 100, 300));
    EXPECT_FALSE(app::chips_after(200, 100, 300));
    EXPECT_FALSE(app::chips_after(0, 100, 100));
    EXPECT_FALSE(app::chips_before(0.4f));
}

TEST(TopbarLayout, ACutChipIsShownWholeMovingAsLittleAsItCan) {
    struct Case {
        app::ChipSpan chip;
        float scroll, want;
    } cases[] = {
        {{120, 200}, 100, 100},     // whole already: unchanged
        {{120, 300.4f}, 100, 100},  // less than half a pixel over counts as whole
        {{150, 230.5f}, 20, 31},    // cut on the right: its right end at the view's, in whole pixels
        {{40.5f, 120}, 100, 40},    // cut on the left: its left end at the view's
        {{500, 580}, 0, 380},       // far out on the right
        {{0, 80}, 300, 0},          // far out on the left
        {{520, 600}, 0, 400},       // the last chip: the row's end
        {{250, 460}, 0, 250},       // wider than the view: its left end shows
    };
    constexpr float kView = 200, kContent = 600;
    for (const Case& c : cases) {
        const float got = app::scroll_to_show(c.chip, c.scroll, kView, kContent);
        EXPECT_EQ(got, c.want) << c.chip.x0 << " at " << c.scroll;
        if (c.chip.x1 - c.chip.x0 <= kView) {
            EXPECT_TRUE(app::chip_in_view(c.chip, got, kView)) << c.chip.x0;
        }
    }
}

// Five chips 80 wide, 4 apart, seen through 200 px: the row scrolls 216 at most.
TEST(TopbarLayout, TheHintsScrollAboutOneChipAndBringItWholeToTheirEdge) {
    std::vector<app::ChipSpan> chips;
    for (int i = 0; i < 5; ++i) chips.push_back({i * 84.0f, i * 84.0f + 80});
    constexpr float kView = 200, kContent = 416;
    struct Case {
        float scroll;
        int towards;
        float want;
    } cases[] = {
        {0, +1, 48},     // chip 2, cut by 48 of its 80 px, comes whole to the right edge
        {48, +1, 132},   // then chip 3, a chip and a gap further
        {132, +1, 216},  // then the last one: the row's end
        {216, +1, 216},  // nothing further
        {30, +1, 132},   // chip 2 is cut by less than half: chip 3 is the one brought in
        {216, -1, 168},  // chip 2 comes whole to the left edge
        {168, -1, 84},   // then chip 1
        {84, -1, 0},     // then chip 0
        {10, -1, 0},     // a sliver of chip 0: the row's start
        {0, -1, 0},
    };
    for (const Case& c : cases) {
        const float got = app::hint_scroll(chips, c.scroll, kView, kContent, c.towards);
        EXPECT_EQ(got, c.want) << c.scroll << " towards " << c.towards;
        EXPECT_LE(std::abs(got - c.scroll), 1.5f * 84) << c.scroll;
        EXPECT_GE(got, 0);
        EXPECT_LE(got, kContent - kView);
    }
}

}  // namespace
