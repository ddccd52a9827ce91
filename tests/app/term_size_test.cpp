#include <gtest/gtest.h>

#include <algorithm>

#include "app/term_size.h"

using app::kTermSizeMax, app::kTermSizeMin, app::term_size_step;

TEST(TermSize, StepsOfOnePointWithinNineAndTwentyFour) {
    struct Case {
        float size, bigger, smaller;
    } cases[] = {
        {8, 9, 8},  // below the range (a hand-edited file): smaller leaves it
        {9, 10, 9},      {9.5f, 10.5f, 9}, {13, 14, 12},      {22, 23, 21},
        {23, 24, 22},    {23.5f, 24, 22.5f}, {24, 24, 23},
        {25, 25, 24},  // above it: bigger leaves it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(term_size_step(c.size, +1), c.bigger) << c.size;
        EXPECT_EQ(term_size_step(c.size, -1), c.smaller) << c.size;
    }
}

// Every size on the half-point grid, and a little beyond the range: bigger never shrinks, smaller
// never grows, and neither carries a size past the end it goes toward.
TEST(TermSize, BiggerNeverShrinksAndSmallerNeverGrows) {
    for (float size = kTermSizeMin - 2; size <= kTermSizeMax + 2; size += 0.5f) {
        const float bigger = term_size_step(size, +1), smaller = term_size_step(size, -1);
        EXPECT_GE(bigger, size) << size;
        EXPECT_LE(bigger, std::max(size, kTermSizeMax)) << size;
        EXPECT_LE(smaller, size) << size;
        EXPECT_GE(smaller, std::min(size, kTermSizeMin)) << size;
    }
}
