/*
 * Checks how cell_colors turns a cell's colour and attributes into draw colours through a Palette
 * that palette_for builds from a theme. It covers the default colours, the 16 indexed colours with
 * bold brightening, the 6×6×6 cube, the grey ramp, direct RGB, inverse and dim. It also checks
 * when palette_for picks the light table instead of the dark one.
 */
#include "term/colors.h"

#include <gtest/gtest.h>

#include "theme/theme.h"

namespace term {
namespace {

Cell cell(Color fg, Color bg = {}, uint16_t attrs = 0) {
    Cell c;
    c.set_ch(U'x');
    c.fg = fg;
    c.bg = bg;
    c.set_attrs(attrs);
    return c;
}

// Only the terminal colours and the accent are set; the rest of the theme stays default.
theme::Theme dark() {
    theme::Theme t;
    t.term_fg = gui::Color::hex(0xdcdcdc);
    t.term_bg = gui::Color::hex(0x0e0e0e);
    t.accent = gui::Color::hex(0x38bdf8);
    return t;
}

// Cube indexes decode as n − 16 = 36r + 6g + b over the levels 0, 95, 135, 175, 215, 255. For
// example, 110 gives 94 = 72 + 18 + 4, so (2,3,4) maps to (135,175,215). Greys run 8 + 10k, from
// 232 → 8 to 255 → 238. Dim scales every channel and the alpha by 0.6 as a premultiplied colour:
// (100,200,255) becomes 60, 120, 153 with alpha 153.
TEST(CellColors, Table) {
    Palette p = palette_for(dark());
    auto hex = gui::Color::hex;
    struct Case {
        const char* what;
        Cell cell;
        gui::Color fg;
        std::optional<gui::Color> bg;
    } cases[] = {
        {"default", cell({}), hex(0xdcdcdc), {}},
        {"bold default is white on the dark table", cell({}, {}, kBold), hex(0xffffff), {}},
        {"red", cell(Color::indexed(1)), hex(0xef6b73), {}},
        {"bold red is bright red", cell(Color::indexed(1), {}, kBold), hex(0xff8a92), {}},
        {"bold bright stays", cell(Color::indexed(9), {}, kBold), hex(0xff8a92), {}},
        {"bold does not brighten the background", cell({}, Color::indexed(1), kBold), hex(0xffffff), hex(0xef6b73)},
        {"cube start", cell(Color::indexed(16)), hex(0x000000), {}},
        {"cube 196 is red 255", cell(Color::indexed(196)), hex(0xff0000), {}},
        {"cube 110 is levels (2,3,4)", cell(Color::indexed(110)), gui::Color::rgb(135, 175, 215), {}},
        {"cube end", cell(Color::indexed(231)), hex(0xffffff), {}},
        {"first grey", cell(Color::indexed(232)), gui::Color::rgb(8, 8, 8), {}},
        {"last grey", cell(Color::indexed(255)), gui::Color::rgb(238, 238, 238), {}},
        {"bold does not touch the cube", cell(Color::indexed(17), {}, kBold), gui::Color::rgb(0, 0, 95), {}},
        {"RGB", cell(Color::rgb(1, 2, 3), Color::rgb(4, 5, 6)), gui::Color::rgb(1, 2, 3), gui::Color::rgb(4, 5, 6)},
        {"inverse on default colours", cell({}, {}, kInverse), hex(0x0e0e0e), hex(0xdcdcdc)},
        {"inverse bold on default colours", cell({}, {}, kInverse | kBold), hex(0x0e0e0e), hex(0xffffff)},
        {"inverse swaps set colours", cell(Color::indexed(2), Color::indexed(4), kInverse), hex(0x61afef),
         hex(0x7ed491)},
        {"dim is 60% of every channel",
         cell(Color::rgb(100, 200, 255), {}, kDim),
         gui::Color::premultiplied(60, 120, 153, 153),
         {}},
        {"dim inverse dims the new foreground", cell({}, {}, kInverse | kDim), hex(0x0e0e0e).scaled(0.6f),
         hex(0xdcdcdc)},
    };
    // has_bg false means the default background, which is not drawn, so bg is compared only when
    // both sides have one.
    for (const Case& c : cases) {
        CellColors got = cell_colors(c.cell, p);
        EXPECT_EQ(got.fg, c.fg) << c.what;
        EXPECT_EQ(got.has_bg, c.bg.has_value()) << c.what;
        if (c.bg && got.has_bg) {
            EXPECT_EQ(got.bg, *c.bg) << c.what;
        }
    }
}

TEST(Palette, LightTableOnlyForALightThemeWithALightTerminal) {
    theme::Theme t = dark();
    t.light = true;
    t.term_bg = gui::Color::rgb(128, 128, 128);  // sums to 384: still dark
    Palette p = palette_for(t);
    EXPECT_FALSE(p.light);
    EXPECT_EQ(p.indexed[1], gui::Color::hex(0xef6b73));
    EXPECT_EQ(p.bold_default, gui::Color::rgb(255, 255, 255));

    // The channel sum is now 385, just past 384, so together with t.light the light table is
    // chosen.
    t.term_bg = gui::Color::rgb(128, 128, 129);
    p = palette_for(t);
    EXPECT_TRUE(p.light);
    EXPECT_EQ(p.indexed[1], gui::Color::hex(0xc8323a));
    EXPECT_EQ(p.indexed[15], gui::Color::hex(0x18181b));
    EXPECT_EQ(p.bold_default, gui::Color::rgb(0, 0, 0));

    // A white terminal alone is not enough: without t.light the dark table stays.
    t.light = false;
    t.term_bg = gui::Color::hex(0xffffff);
    EXPECT_FALSE(palette_for(t).light);
}

TEST(Palette, SelectionIsAccentAtAThirdStrength) {
    Palette p = palette_for(dark());
    // The accent 0x38bdf8, that is (56,189,248), is scaled by 89/255 and premultiplied: 56 → 20,
    // 189 → 66, 248 → 87, with alpha 89.
    EXPECT_EQ(p.selection, gui::Color::premultiplied(20, 66, 87, 89));
}

}  // namespace
}  // namespace term
