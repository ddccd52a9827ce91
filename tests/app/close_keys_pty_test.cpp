// Closing the tab that holds the keyboard hands the keys to the tab shown in its place: typing
// goes on with no click, and the next Super+W closes that tab.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "gui/focus.h"
#include "support/app_frames.h"
#include "support/eventually.h"

namespace {

const gui::Modifiers kSuper{.super = true};

struct CloseKeys : ::testing::Test {
    testing_support::AppFrames f{false};
    std::map<std::uint64_t, std::string> typed;  // what reached each tab's shell

    // Three shell tabs with real shells, the third shown and holding the keys.
    void SetUp() override {
        app::Project& p = f.project_with({app::TabKind::Shell, app::TabKind::Shell, app::TabKind::Shell});
        std::filesystem::create_directories(p.path);
        for (app::Tab& tab : p.tabs) tab.terminal.reset();  // started by the frame, as at a start
        p.active_tab = 2;
        f.q->focus_request = p.tabs[2].id;
        f.frames(3);
        for (app::Tab& tab : f.q->projects.back().tabs) {
            ASSERT_TRUE(tab.terminal && tab.terminal->has_process());
            tab.terminal->set_input_observer([this, id = tab.id](std::string_view bytes) { typed[id] += bytes; });
        }
    }
    app::Project& project() { return f.q->projects.back(); }
    std::uint64_t shown() { return project().tabs[project().active_tab].id; }
    void type(const std::string& text) {
        f.imgui.push(gui::Event::text_event(text));
        f.frames(2);
    }
};

TEST_F(CloseKeys, EachKeyAfterSuperWReachesTheTabShown) {
    const std::uint64_t first = project().tabs[0].id, second = project().tabs[1].id;
    type("a");
    f.key(GLFW_KEY_W, kSuper, U'w');
    ASSERT_EQ(project().tabs.size(), 2u);
    EXPECT_EQ(shown(), second);
    EXPECT_EQ(f.q->focus_request, second);
    EXPECT_TRUE(gui::Focus::of_current().has(gui::widget_id("term", second)));  // a solid cursor
    type("b");
    EXPECT_EQ(typed[second], "b");

    f.key(GLFW_KEY_W, kSuper, U'w');  // the second press closes the tab now shown
    ASSERT_EQ(project().tabs.size(), 1u);
    EXPECT_EQ(shown(), first);
    type("c");
    EXPECT_EQ(typed[first], "c");
    EXPECT_EQ(typed[second], "b");

    f.key(GLFW_KEY_W, kSuper, U'w');
    EXPECT_TRUE(project().tabs.empty());
    EXPECT_FALSE(f.q->focus_request);
    type("d");  // no tab: nothing breaks, nothing is typed anywhere
    EXPECT_EQ(typed[first], "c");
}

// The chip's ✕, a grid pane's ✕ and the palette's "Close tab" close through the action list.
TEST_F(CloseKeys, ATabClosedByItsButtonHandsTheKeysOn) {
    const std::uint64_t first = project().tabs[0].id, second = project().tabs[1].id, third = project().tabs[2].id;
    app::Actions close_third{app::Action::CloseTab{third}};
    f.q->run_actions(close_third);
    f.frames(2);
    type("x");
    EXPECT_EQ(typed[second], "x");

    // Closing another tab than the one shown leaves the keys where they are.
    app::Actions close_first{app::Action::CloseTab{first}};
    f.q->run_actions(close_first);
    f.frames(2);
    EXPECT_EQ(shown(), second);
    type("y");
    EXPECT_EQ(typed[second], "xy");
    EXPECT_EQ(typed[first], "");
}

}  // namespace
