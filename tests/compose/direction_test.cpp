/*
 * Table tests of is_rtl_line, which takes a line's direction from its first strong character, and
 * of the caret's blink timing.
 */
#include <gtest/gtest.h>

#include "compose/caret.h"
#include "compose/direction.h"

// Digits, spaces, punctuation, × and ¡ are passed over; é, ª and Ω count as strong left-to-right
// letters; a line with no strong character, or an empty one, is left to right.
TEST(ComposeDirection, FirstStrongCharacterDecides) {
    struct Case {
        const char32_t* line;
        bool rtl;
    } cases[] = {
        {U"שלום", true},    {U"12 (שלום)", true}, {U"abc שלום", false}, {U"123 !?", false},
        {U"", false},       {U"éשלום", false},    {U"ªש", false},       {U"×ש", true},
        {U"\u00A1ש", true}, {U"مرحبا", true},     {U"Ωש", false},
    };
    for (const auto& c : cases) EXPECT_EQ(compose::is_rtl_line(c.line), c.rtl) << int(c.line[0]);
}

// One cycle is 0.625 s; at 13.2 − 10 = 3.2 s, five whole cycles leave 0.075 s, so the caret is on
// with 0.375 − 0.075 = 0.3 s to go.
TEST(ComposeCaret, BlinksOnForThreeEighthsOfASecondAndOffForAQuarter) {
    struct Case {
        double since, now;
        bool on;
        double until_toggle;
    } cases[] = {
        {10, 10, true, 0.375},    {10, 10.3, true, 0.075},   {10, 10.375, false, 0.25},
        {10, 10.5, false, 0.125}, {10, 10.625, true, 0.375}, {10, 13.2, true, 0.3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compose::caret_on(c.since, c.now), c.on) << c.now;
        EXPECT_NEAR(compose::until_caret_toggles(c.since, c.now), c.until_toggle, 1e-9) << c.now;
    }
}
