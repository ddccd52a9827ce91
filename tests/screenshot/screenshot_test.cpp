/*
 * Checks the screenshot helpers: the parsers for a frame count, a right-click position and a
 * byte-sized palette value, where a null string stands for unset; the conversion of premultiplied
 * pixels to straight alpha; and write_image, which makes missing folders and returns no value on
 * success or an error text on failure.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "screenshot/screenshot.h"
#include "support/temp_home.h"

// Only plain decimal digits with an optional leading plus are taken; null, empty, minus, spaces,
// exponents and values past the 64-bit maximum all fall back to 120.
TEST(ScreenshotVariables, FrameCount) {
    struct Case {
        const char* value;
        std::uint64_t frames;
    } cases[] = {
        {nullptr, 120},
        {"", 120},
        {"0", 0},
        {"30", 30},
        {"+30", 30},
        {"-1", 120},
        {"abc", 120},
        {" 30", 120},
        {"30 ", 120},
        {"+", 120},
        {"18446744073709551615", 18446744073709551615ull},
        {"18446744073709551616", 120},
        {"1e3", 120},
    };
    for (const auto& c : cases) EXPECT_EQ(app::shot_frames(c.value), c.frames) << (c.value ? c.value : "unset");
}

// Exactly two numbers with one comma between them, spaces around them allowed; NaN, hex, other
// separators and other counts give no position.
TEST(ScreenshotVariables, RightClick) {
    using P = std::optional<std::pair<float, float>>;
    struct Case {
        const char* value;
        P at;
    } cases[] = {
        {" 100 , 200 ", P({100.f, 200.f})},
        {"100,200", P({100.f, 200.f})},
        {"1.5,-2", P({1.5f, -2.f})},
        {"100;200", std::nullopt},
        {"100", std::nullopt},
        {"a,1", std::nullopt},
        {"1,", std::nullopt},
        {"1,2,3", std::nullopt},
        {nullptr, std::nullopt},
        {"nan,1", std::nullopt},
        {"0x10,1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(app::parse_right_click(c.value), c.at) << (c.value ? c.value : "unset");
}

// Values 0 to 255 with an optional plus are accepted; 256, negatives and empty text give nothing.
TEST(ScreenshotVariables, PaletteNumber) {
    EXPECT_EQ(app::parse_u8("0"), 0);
    EXPECT_EQ(app::parse_u8("+255"), 255);
    EXPECT_EQ(app::parse_u8("256"), std::nullopt);
    EXPECT_EQ(app::parse_u8("-1"), std::nullopt);
    EXPECT_EQ(app::parse_u8(""), std::nullopt);
}

// Pixels are RGBA; colour is divided by alpha and rounded: 100 * 255 / 128 = 199.2 gives 199, 50 *
// 255 / 128 = 99.6 gives 100, 200 at alpha 100 would be 510 and is clamped to 255, and alpha 0 is
// left unchanged.
TEST(ScreenshotPicture, StraightAlpha) {
    std::vector<unsigned char> px = {100, 50, 0, 128, 10, 10, 10, 0, 1, 2, 3, 255, 200, 200, 200, 100, 1, 0, 0, 1};
    app::unpremultiply(px);
    std::vector<unsigned char> want = {199, 100, 0, 128, 10, 10, 10, 0, 1, 2, 3, 255, 255, 255, 255, 100, 255, 0, 0, 1};
    EXPECT_EQ(px, want);
}

TEST(ScreenshotPicture, WritesIntoNewFoldersAndReportsFailures) {
    testing_support::TempHome home;
    std::vector<unsigned char> px(4 * 4 * 4, 255);
    auto nested = home.root() / "a" / "b" / "shot.png";
    EXPECT_EQ(app::write_image(nested.string(), 4, 4, px), std::nullopt);
    // Bytes 1 to 3 of a PNG file spell PNG, so this confirms the nested file was written in that
    // format.
    EXPECT_EQ(testing_support::read_file(nested).substr(1, 3), "PNG");

    auto locked = home.root() / "locked";
    std::filesystem::create_directories(locked);
    // Mode 0500 takes write permission on the folder away from its owner.
    chmod(locked.c_str(), 0500);
    if (geteuid() != 0) {  // root writes anywhere
        auto error = app::write_image((locked / "x.png").string(), 4, 4, px);
        ASSERT_TRUE(error);
        EXPECT_NE(error->find("Permission denied"), std::string::npos) << *error;
    }
    auto not_a_folder = testing_support::write_file(home.root() / "file", "x");
    // A path under a regular file fails, and the error text carries the system's not-a-directory
    // message.
    auto error = app::write_image((not_a_folder / "x.png").string(), 4, 4, px);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("Not a directory"), std::string::npos) << *error;
    // A name ending in .webp yields an error text.
    EXPECT_TRUE(app::write_image((home.root() / "x.webp").string(), 4, 4, px));
}
