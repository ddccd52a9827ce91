// The top bar's geometry in a narrow window: the branch chip never reaches under the view switch,
// and the strip's scroll hints have room of their own beside the chips.
#include "app/topbar_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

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

}  // namespace
