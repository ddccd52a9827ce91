// The ink rules on small generated pixel buffers, and the flipped picture.
#include <gtest/gtest.h>

#include "pictures.h"

using project_icon::Ink;
using project_icon::InkReading;

namespace {

// Straight colour and alpha, each 0 to 255, as the paint function hands them to pictures::pixels.
struct Rgba {
    int r, g, b, a;
};

// A vertical bar 6 of 16 columns wide (37.5 % of the pixels) on a clear ground.
project_icon::Pixels bar(Rgba colour) {
    // pictures::pixels premultiplies, so a half-alpha white bar is stored as 128,128,128,128.
    return pictures::pixels(16, 16, [&](int x, int) { return x >= 5 && x < 11 ? colour : Rgba{0, 0, 0, 0}; });
}

}  // namespace

TEST(InkOf, ReadsLineArtAndLeavesFullPicturesAlone) {
    struct Case {
        const char* what;
        project_icon::Pixels pixels;
        Ink ink;
        bool one_colour;
    };
    // One colour on a clear ground reads Dark for black and Light for white, even at half alpha.
    // Grey is one colour yet Neither. A coloured glyph, a glyph too faint to count, a picture with
    // no clear ground, an all-clear picture and an empty buffer are all Neither and not one
    // colour.
    const Case cases[] = {
        {"black glyph", bar({0, 0, 0, 255}), Ink::Dark, true},
        {"white glyph", bar({255, 255, 255, 255}), Ink::Light, true},
        {"white glyph at half alpha", bar({255, 255, 255, 128}), Ink::Light, true},
        {"mid grey glyph", bar({128, 128, 128, 255}), Ink::Neither, true},
        {"red glyph", bar({230, 20, 20, 255}), Ink::Neither, false},
        {"glyph too faint to count", bar({0, 0, 0, 30}), Ink::Neither, false},
        {"full-bleed square",
         pictures::pixels(16, 16,
                          [](int, int) {
                              return Rgba{0, 0, 0, 255};
                          }),
         Ink::Neither, false},
        {"clear picture",
         pictures::pixels(4, 4,
                          [](int, int) {
                              return Rgba{0, 0, 0, 0};
                          }),
         Ink::Neither, false},
        {"no pixels", project_icon::Pixels{}, Ink::Neither, false},
    };
    for (const Case& c : cases) {
        InkReading r = project_icon::ink_of(c.pixels);
        EXPECT_EQ(r.ink, c.ink) << c.what;
        EXPECT_EQ(r.one_colour, c.one_colour) << c.what;
    }
}

TEST(Flipped, InvertsInsideTheShapeAndKeepsAlpha) {
    // Three premultiplied pixels: each colour channel becomes alpha minus its value, held at 0. So
    // 128 at alpha 128 gives 0, and 200,10,0 at alpha 100 gives 0,90,100, while alpha is kept.
    project_icon::Pixels p{3, 1, {0, 0, 0, 255, 128, 128, 128, 128, 200, 10, 0, 100}};
    EXPECT_EQ(project_icon::flipped(p).rgba,
              (std::vector<std::uint8_t>{255, 255, 255, 255, 0, 0, 0, 128, 0, 90, 100, 100}));
}
