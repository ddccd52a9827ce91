/*
 * Checks two pure helpers behind the drawing: the pixel-centre edges a bevel is drawn on, and
 * which boot-screen slots are dark, lit or leading at a given time.
 */
#include <gtest/gtest.h>

#include "doors/boot_screen.h"
#include "doors/primitives.h"

using doors::BevelEdges;

// Each edge rounds to a whole pixel, with halves going away from zero, then moves half a pixel
// inward: 8.49 rounds to 8 and becomes 7.5, while -2.5 rounds to -3 and becomes -2.5.
TEST(Bevel, EdgesSnapToPixelCentresWithHalvesAwayFromZero) {
    struct Case {
        gui::Rect r;
        BevelEdges e;
    } cases[] = {
        {{10.4f, 10.6f, 50.2f, 30.5f}, {10.5f, 11.5f, 49.5f, 30.5f}},
        {{0, 0, 16, 16}, {0.5f, 0.5f, 15.5f, 15.5f}},
        {{2.5f, 3.5f, 7.5f, 8.49f}, {3.5f, 4.5f, 7.5f, 7.5f}},
        {{-2.5f, -0.4f, 1.5f, 0.5f}, {-2.5f, 0.5f, 1.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        BevelEdges got = doors::bevel_edges(c.r);
        EXPECT_EQ(got, c.e) << c.r.x0 << "," << c.r.y0 << " - " << c.r.x1 << "," << c.r.y1 << " → " << got.x0 << ","
                            << got.y0 << " - " << got.x1 << "," << got.y1;
    }
}

// The row repeats every 24 steps of 1/14 s; adding 0.01 puts each time inside its step.
TEST(BootScreen, TheBlockTrainRunsAtFourteenSlotsASecondAndLeavesAGap) {
    auto lit = [](double t) {
        std::string row;
        for (int i = 0; i < doors::kBootSlots; ++i) {
            doors::BootBlock b = doors::boot_block(i, t);
            row += b.leading ? '#' : b.lit ? '=' : '.';
        }
        return row;
    };
    struct Case {
        double t;
        const char* row;
    } cases[] = {
        {0.0, "#................."},
        {1.0 / 14, "##................"},
        {7.0 / 14 + 0.01, "..====##.........."},
        {17.0 / 14 + 0.01, "............====##"},
        {18.0 / 14 + 0.01, ".............====#"},
        {19.0 / 14 + 0.01, "..............===="},  // the head has left at the right
        {23.0 / 14 + 0.01, ".................."},
        {24.0 / 14 + 0.01, "#................."},  // and enters again at the left
        {-1.0 / 14 + 0.01, ".................."},
    };
    for (const Case& c : cases) EXPECT_EQ(lit(c.t), c.row) << c.t;
}
