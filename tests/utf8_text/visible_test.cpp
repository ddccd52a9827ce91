// Control characters drawn as pictures, so a line feed in a name cannot break a row.
#include <gtest/gtest.h>

#include "utf8_text/utf8_text.h"

TEST(Utf8Visible, ControlCharactersAreDrawnAsPictures) {
    EXPECT_EQ(utf8_text::visible("a\nb\tc"), "a\u240Ab\u2409c");
    EXPECT_EQ(utf8_text::visible("x\x7f\u0085y"), "x\u2421\uFFFDy");
    EXPECT_EQ(utf8_text::visible("плюс ✓"), "плюс ✓");
}
