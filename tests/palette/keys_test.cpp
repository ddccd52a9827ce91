// The palette's keys: the selection wraps round the rows, Escape closes, Enter is passed on, and
// every one of them is taken from the widgets behind.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "palette/keys.h"

using gui::Event;
using gui::Modifiers;

namespace {

palette::KeyOutcome press(palette::Palette& p, std::size_t rows, std::vector<int> codes, Modifiers mods = {}) {
    gui::FrameInput input;
    for (int code : codes) input.push(Event::key_event(code, true, mods));
    palette::KeyOutcome out = palette::read_keys(p, input, rows);
    for (const Event& e : input.events) EXPECT_EQ(e.consumed, mods.none()) << e.key.code;
    return out;
}

}  // namespace

TEST(PaletteKeys, ArrowsWrapRoundTheRows) {
    struct Case {
        std::size_t rows, from;
        std::vector<int> keys;
        std::size_t to;
    } cases[] = {
        {5, 0, {GLFW_KEY_UP}, 4},
        {5, 4, {GLFW_KEY_DOWN}, 0},
        {5, 1, {GLFW_KEY_DOWN, GLFW_KEY_DOWN}, 3},
        {5, 2, {GLFW_KEY_DOWN, GLFW_KEY_UP}, 2},
        {3, 7, {}, 2},               // the list got shorter: capped at the last row
        {3, 7, {GLFW_KEY_UP}, 0},    // from where it was capped to
        {0, 3, {GLFW_KEY_DOWN}, 0},  // nothing to move over
    };
    for (const auto& c : cases) {
        palette::Palette p;
        p.open = true;
        p.selected = c.from;
        press(p, c.rows, c.keys);
        EXPECT_EQ(p.selected, c.to) << c.rows << " rows from " << c.from;
        EXPECT_EQ(p.scroll_to_selection, !c.keys.empty() && c.rows > 0);
    }
}

TEST(PaletteKeys, EnterIsReportedEscapeClosesWithoutChoosing) {
    palette::Palette p;
    p.open = true;
    p.selected = 2;
    EXPECT_TRUE(press(p, 4, {GLFW_KEY_DOWN, GLFW_KEY_ENTER}).enter);
    EXPECT_EQ(p.selected, 3u);
    EXPECT_TRUE(press(p, 0, {GLFW_KEY_KP_ENTER}).enter);  // the list may fill with this frame's text

    palette::KeyOutcome out = press(p, 4, {GLFW_KEY_ENTER, GLFW_KEY_ESCAPE});
    EXPECT_TRUE(out.dismissed);
    EXPECT_FALSE(out.enter);
    EXPECT_FALSE(p.open);
}

TEST(PaletteKeys, KeysWithModifiersAreLeftAlone) {
    palette::Palette p;
    p.open = true;
    palette::KeyOutcome out = press(p, 4, {GLFW_KEY_DOWN, GLFW_KEY_ENTER, GLFW_KEY_ESCAPE}, {.shift = true});
    EXPECT_EQ(p.selected, 0u);
    EXPECT_FALSE(out.enter);
    EXPECT_TRUE(p.open);
}
