/*
 * Checks by table which points send_control_hit counts as on the send control of a small or a
 * large box.
 */
#include <gtest/gtest.h>

#include "compose/send_control.h"

TEST(ComposeSendControl, HitAreas) {
    struct Case {
        const char* name;
        gui::Rect box;
        bool large;
        float x, y;
        bool hit;
    } cases[] = {
        // Small: a circle of radius 12 around (right − 16, bottom − min(height, 30) / 2).
        {"centre of a low box", {0, 0, 400, 24}, false, 384, 12, true},
        {"just inside the radius", {0, 0, 400, 24}, false, 395.9f, 12, true},
        {"on the radius is outside", {0, 0, 400, 24}, false, 396, 12, false},
        {"a tall box centres it in its last 30", {0, 0, 400, 80}, false, 384, 65, true},
        {"...not in the middle of the box", {0, 0, 400, 80}, false, 384, 40, false},
        // Large: the button (right − 76, bottom − 44)–(right − 12, bottom − 12) grown by 2.
        {"the button's grown corner", {0, 0, 400, 100}, true, 322, 54, true},
        {"left of it", {0, 0, 400, 100}, true, 321.5f, 70, false},
        {"its far grown corner", {0, 0, 400, 100}, true, 390, 90, true},
        {"below it", {0, 0, 400, 100}, true, 380, 90.5f, false},
    };
    // Large box 400 × 100: the button (324, 56)–(388, 88) grown by 2 is (322, 54)–(390, 90), edges
    // included. Small: the circle's edge is excluded, 396 being exactly 12 from 384; a box 80 high
    // puts the centre at 80 − 15 = 65.
    for (const auto& c : cases) EXPECT_EQ(compose::send_control_hit(c.box, c.large, c.x, c.y), c.hit) << c.name;
}
