// Keys typed right after start reach the tab on screen, without a click first.
#include <gtest/gtest.h>

#include "support/headless_imgui.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/terminal.h"

// The first app instance lives only inside the block, so the project it saves is what the second
// start loads back.
TEST(StartKeys, TypingRightAfterStartReachesTheActiveTab) {
    testing_support::TempHome home;
    testing_support::TestApp app;
    {
        auto first = app.start();
        testing_support::add_fake_claude_project(*first, home.root());
        first->wait_for_saves();
    }
    auto q = app.start();
    ASSERT_EQ(q->projects.size(), 1u);
    testing_support::HeadlessImGui imgui;
    auto frames = [&](int n) { imgui.frames(n, [&](gui::FrameInput& input) { q->ui(imgui.context(), input); }); };
    // Two frames with no click must be enough for the first tab to have a terminal that can take
    // the typed text.
    frames(2);
    ASSERT_TRUE(q->projects[0].tabs[0].terminal);
    imgui.push(gui::Event::text_event("x"));
    frames(1);
    // A nonzero first_input_ms shows that the character reached the tab's terminal.
    EXPECT_NE(q->projects[0].tabs[0].first_input_ms, 0u);
}
