/*
 * These tests check how grid_rects places n panes in columns and rows inside an 8 px margin with 8
 * px gaps, with the panes of a short last row widened to fill it.
 */
#include <gtest/gtest.h>

#include "app/grid_layout.h"

using gui::Rect;

TEST(GridLayout, ColumnsRowsAndTheStretchedLastRow) {
    // Inside the margin the panes share 1000 × 600 px. With three panes, each of the two columns
    // is (1000 − 8) / 2 = 496 px wide, which gives 108..604 and 612..1108.
    const Rect area{100, 50, 100 + 1016, 50 + 616};  // 1016 × 616: panes come out in whole pixels
    struct Case {
        std::size_t n;
        std::vector<Rect> want;
    } cases[] = {
        {0, {}},
        {1, {{108, 58, 1108, 658}}},
        {3, {{108, 58, 604, 354}, {612, 58, 1108, 354}, {108, 362, 1108, 658}}},
        {5,
         {{108, 58, 108 + 328, 354},
          {444, 58, 444 + 328, 354},
          {780, 58, 780 + 328, 354},
          {108, 362, 604, 658},
          {612, 362, 1108, 658}}},
    };
    for (const auto& c : cases) EXPECT_EQ(app::grid_rects(c.n, area), c.want) << c.n;

    auto ten = app::grid_rects(10, area);  // four columns, three rows, two panes in the last
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_FLOAT_EQ(ten[3].x1, 1108);
    EXPECT_FLOAT_EQ(ten[8].width(), ten[9].width());
    EXPECT_FLOAT_EQ(ten[9].x1, 1108);
    EXPECT_FLOAT_EQ(ten[9].y1, 658);
    // Three rows take up 600 px less two 8 px gaps, so each row is 584 / 3 px high.
    EXPECT_FLOAT_EQ(ten[0].height(), (616 - 16 - 16) / 3.0f);
}
