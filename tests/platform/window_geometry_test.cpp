#include <gtest/gtest.h>

#include "platform/window_geometry.h"
#include "support/temp_home.h"

using testing_support::TempHome;
using testing_support::write_file;

TEST(WindowGeometry, RoundTripsAndRejectsUnusableFiles) {
    TempHome home;
    auto path = (home.data() / "window").string();
    EXPECT_FALSE(platform::load_geometry(path));
    platform::store_geometry(path, {10, -20, 1200, 800});
    auto g = platform::load_geometry(path);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->x, 10);
    EXPECT_EQ(g->y, -20);
    EXPECT_EQ(g->width, 1200);
    EXPECT_EQ(g->height, 800);
    for (const char* bad : {"", "1 2 3", "0 0 5 5", "0 0 1200 800 9", "a b c d", "0 0 99999999 800"}) {
        write_file(path, bad);
        EXPECT_FALSE(platform::load_geometry(path)) << bad;
    }
}
