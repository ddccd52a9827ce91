#include <gtest/gtest.h>

#include "app/notice_layout.h"

using gui::Rect;

// The notice's bottom edge is where a one-line notice's is, whatever the text's height: a longer
// text grows upward, over the taskbar's top when there is one, and never past the top.
TEST(NoticeLayout, GrowsUpwardFromTheOneLineNoticesBottom) {
    struct Case {
        const char* what;
        Rect area;
        float text_height;
        Rect want;
    } cases[] = {
        {"one line", {0, 0, 1440, 900}, 13, {520, 844, 940, 877}},
        {"three lines", {0, 0, 1440, 900}, 39, {520, 818, 940, 877}},
        {"one line above a taskbar", {0, 0, 1440, 868}, 13, {520, 812, 940, 845}},
        {"five lines above a taskbar", {0, 0, 760, 448}, 65, {180, 340, 600, 425}},
        {"taller than the window", {0, 0, 760, 448}, 600, {180, 0, 600, 620}},
    };
    for (const auto& c : cases) EXPECT_EQ(app::notice_frame(c.area, 13, c.text_height), c.want) << c.what;
}
