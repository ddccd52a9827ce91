// Checks that the window icon is linked into the binary with its expected size and second byte.
extern "C" const unsigned char qm_asset_window_icon[]; extern "C" const unsigned long qm_asset_window_icon_size;
#include <gtest/gtest.h>
TEST(Assets, IconIsEmbedded) { EXPECT_EQ(qm_asset_window_icon_size, 13709u); EXPECT_EQ(qm_asset_window_icon[1], (unsigned char)0x50); }
