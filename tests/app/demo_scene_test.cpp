// Screenshot mode's demo scene and the variables that change it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/terminal.h"

using app::TabStatus;

namespace {

// Sets screenshot variables for one test and removes them after it.
struct Vars {
    // Only the names set here are kept, so the destructor unsets exactly those, even when an
    // assertion ends the test early.
    std::vector<std::string> names;
    Vars(std::initializer_list<std::pair<const char*, const char*>> vars) {
        for (auto [k, v] : vars) {
            setenv(k, v, 1);
            names.emplace_back(k);
        }
    }
    ~Vars() {
        for (const auto& k : names) unsetenv(k.c_str());
    }
};

// TempHome keeps state and settings out of the real home; passing an output path to start is what
// puts the app in screenshot mode, as the last test shows.
struct DemoScene : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;
    std::unique_ptr<app::Quillmesh> shot() { return app.start("/tmp/never-written.png"); }
};

}  // namespace

TEST_F(DemoScene, ThreeProjectsWithWorkingIdleAndUnseenTabs) {
    auto q = shot();
    ASSERT_EQ(q->projects.size(), 3u);
    const auto& site = q->projects[0];
    EXPECT_TRUE(site.grid && site.pinned && !site.canvas);
    ASSERT_EQ(site.tabs.size(), 3u);
    std::uint64_t now = q->now_ms();
    EXPECT_EQ(site.tabs[0].status(now), TabStatus::Working);
    EXPECT_EQ(site.tabs[0].status(now + 599'000), TabStatus::Working);  // ten minutes of it
    EXPECT_EQ(site.tabs[1].status(now), TabStatus::Ready);
    EXPECT_EQ(site.tabs[2].status(now), TabStatus::Ready);
    EXPECT_EQ(q->projects[1].tabs[0].status(now), TabStatus::Unseen);
    EXPECT_TRUE(q->projects[2].closed);
    EXPECT_TRUE(q->projects[2].tabs.empty());
    // With no language variable the demo's texts are in Hebrew, both the message and the
    // terminal's screen.
    EXPECT_EQ(site.tabs[0].message.utf8(), "תוסיף גם בדיקה למובייל");
    EXPECT_NE(site.tabs[0].terminal->screen_text().find("הכפתור תוקן"), std::string::npos);
    EXPECT_EQ(site.tabs[1].subagents.size(), 2u);
    ASSERT_TRUE(q->demo_call);
    EXPECT_EQ(q->demo_call->first, 2u);
    EXPECT_EQ(q->focus_request, 1u);
    EXPECT_TRUE(q->compose_focus);
    // The demo's four tabs, three in the first project and one in the second, leave 5 as the next
    // id.
    EXPECT_EQ(q->next_id, 5u);
}

TEST_F(DemoScene, EnglishAndTheViewVariables) {
    // Each variable changes one part of the scene: English texts, which tab is asking, settings
    // open on a page, theme and board view.
    Vars vars{{"QUILLMESH_DEMO_EN", "1"},           {"QUILLMESH_YOURMOVE_DEMO", "1"}, {"QUILLMESH_WORKER", "1"},
              {"QUILLMESH_SETTINGS", "Voice Call"}, {"QUILLMESH_THEME", "DOORS 98"},  {"QUILLMESH_BOARD", "word"}};
    auto q = shot();
    const auto& site = q->projects[0];
    EXPECT_NE(site.tabs[0].terminal->screen_text().find("The button is fixed. Now adding a test."), std::string::npos);
    EXPECT_EQ(site.tabs[0].message.utf8(), "Add a mobile test too");
    EXPECT_FALSE(site.tabs[0].asking);  // working
    EXPECT_TRUE(site.tabs[1].asking);
    EXPECT_FALSE(site.tabs[2].asking);  // a shell
    EXPECT_EQ(site.tabs[1].parent, 1u);
    EXPECT_EQ(site.tabs[2].role, "QA");
    EXPECT_TRUE(q->settings_open);
    EXPECT_EQ(q->settings_page, app::SettingsPage::VoiceCall);
    EXPECT_EQ(q->settings.theme, theme::ThemeName::Doors98);
    EXPECT_TRUE(site.canvas);
    // The board variable shows the first project as a canvas at 0.75 zoom.
    EXPECT_EQ(site.board.zoom, 0.75f);
}

// Started without an output path the app is not in screenshot mode, so it has no demo projects,
// keeps the Dark theme and no taskbar, though both variables are set.
TEST_F(DemoScene, OnlyScreenshotModeReadsTheVariables) {
    Vars vars{{"QUILLMESH_THEME", "sky"}, {"QUILLMESH_TASKBAR", "1"}};
    auto q = app.start();
    EXPECT_TRUE(q->projects.empty());
    EXPECT_EQ(q->settings.theme, theme::ThemeName::Dark);
    EXPECT_FALSE(q->settings.taskbar);
}
