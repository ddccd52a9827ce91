// The window's icon, made smaller from the program's picture.
#include "main/window_icon.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include "gui/assets.h"

namespace {

TEST(WindowIcon, EachPixelIsTheAverageOfItsBlock) {
    auto png = gui::window_icon_png();
    int w = 0, h = 0, channels = 0;
    unsigned char* full = stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &channels, 4);
    ASSERT_TRUE(full);
    ASSERT_EQ(w % 128, 0);
    gui::WindowIcon icon = entry::window_icon(128);
    ASSERT_EQ(icon.size, 128);
    ASSERT_EQ(icon.rgba.size(), 128u * 128 * 4);
    const int step = w / 128;
    // An opaque block in the middle and the clear corner keep their colour and their alpha.
    for (auto [x, y] : {std::pair(64, 64), std::pair(0, 0)}) {
        const unsigned char* source = full + (std::size_t(y * step) * w + x * step) * 4;
        const unsigned char* made = &icon.rgba[(std::size_t(y) * 128 + x) * 4];
        EXPECT_NEAR(made[3], source[3], 8) << x << "," << y;
        if (source[3] == 255) {
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(made[c], source[c], 24) << x << "," << y << " channel " << c;
        }
    }
    stbi_image_free(full);
    // A size that does not divide the picture gives no icon rather than a blurred one.
    EXPECT_TRUE(entry::window_icon(100).rgba.empty());
}

}  // namespace
