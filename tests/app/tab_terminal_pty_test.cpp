// The tab's status and title read through a real terminal.
#include <gtest/gtest.h>

#include "app/tab.h"
#include "term/terminal.h"

TEST(TabTerminal, TitleAndStatusFromTheTerminal) {
    const std::uint64_t now = 1'700'000'000'000;
    app::Tab tab;
    tab.title = "Claude 1";
    tab.terminal = term::Terminal::demo("\x1b]0;\xe2\x9c\xbb Fix the login form\x07hello");
    EXPECT_EQ(tab.display_title(), "Fix the login form");
    EXPECT_EQ(tab.status(now), app::TabStatus::Starting);  // a demo screen has no output time

    tab.custom_title = true;
    EXPECT_EQ(tab.display_title(), "Claude 1");

    tab.terminal = term::Terminal::spawn("", "/nonexistent/quillmesh-folder", [] {});
    ASSERT_TRUE(tab.terminal->start_error());
    tab.asking = true;
    EXPECT_EQ(tab.status(now), app::TabStatus::Ended);

    tab.stop();
    EXPECT_EQ(tab.status(now), app::TabStatus::NotStarted);
}
