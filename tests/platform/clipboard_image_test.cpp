/*
 * A target list offers an image when one line, ended by LF, CRLF or nothing, is an image type; a
 * semicolon splits nothing and an empty list offers none.
 */
#include "platform/clipboard_image.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ClipboardTargets, AnImageTypeAmongThemMeansAnImage) {
    EXPECT_TRUE(targets_offer_image("TARGETS\nTIMESTAMP\nimage/png\n"));
    EXPECT_TRUE(targets_offer_image("image/jpeg"));
    EXPECT_TRUE(targets_offer_image("TARGETS\r\nimage/gif\r\n"));
    EXPECT_FALSE(targets_offer_image("TARGETS\nUTF8_STRING\ntext/plain\n"));
    EXPECT_FALSE(targets_offer_image("text/html;image/png"));
    EXPECT_FALSE(targets_offer_image(""));
}

}  // namespace
}  // namespace platform
