// The taskbar in whole frames: the start button, switching projects and focusing tabs by their
// buttons, under the retro skin and under a normal theme with the taskbar setting on.
#include <gtest/gtest.h>

#include "app/panel_layout.h"
#include "app/save_file.h"
#include "app/taskbar_layout.h"
#include "shortcut_keys/shortcut_keys.h"
#include "support/app_frames.h"
#include "support/temp_home.h"
#include "theme/paint.h"

using app::TabKind;
using theme::ThemeName;

namespace {

// Frames plus a recomputed taskbar geometry, so that clicks land on real button centres; the
// inherited constructors let one test pass the screenshot-mode flag.
struct Bar : testing_support::AppFrames {
    using AppFrames::AppFrames;

    // Turns the taskbar setting on with the theme and runs two frames before any click is sent.
    void look(ThemeName name) {
        q->settings.theme = name;
        q->settings.taskbar = true;
        frames(2);
    }
    // Lays out the open projects in order, skipping closed ones, along the display's bottom
    // kTaskbarHeight strip. The active project's tab count is 0 when active is out of range, and
    // the start button is sized for the palette shortcut label at 12 px.
    app::TaskbarLayout layout() const {
        std::vector<std::size_t> open;
        for (std::size_t p = 0; p < q->projects.size(); ++p)
            if (!q->projects[p].closed) open.push_back(p);
        const std::size_t tabs = q->active < q->projects.size() ? q->projects[q->active].tabs.size() : 0;
        const ImVec2 size = ImGui::GetIO().DisplaySize;
        const gui::Rect bar{0, size.y - app::kTaskbarHeight, size.x, size.y};
        const float keys = theme::text_extent(gui::shortcut_label(app::keys::palette()), 12).x;
        return app::taskbar_layout(bar, app::start_button_width(q->theme().retro, keys), open, q->active, tabs);
    }
    // An empty `tab` matches the project's own button; otherwise it matches that tab's button. If
    // no button matches, a failure is recorded and a default rect is returned.
    gui::Rect button(std::size_t project, std::optional<std::size_t> tab = std::nullopt) const {
        for (const app::TaskButton& b : layout().buttons)
            if (b.project == project && b.tab == tab) return b.rect;
        ADD_FAILURE() << "no button for project " << project;
        return {};
    }
    void click_on(const gui::Rect& r) { click((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2); }
};

// The gtest fixture form; the projects test builds a Bar directly so that it can pass the
// constructor flag.
struct Taskbar : ::testing::Test, Bar {};

}  // namespace

TEST_F(Taskbar, TheStartButtonOpensTheStartMenuInTheRetroSkinAndThePaletteOtherwise) {
    for (ThemeName name : {ThemeName::Doors98, ThemeName::Sky}) {
        look(name);
        q->palette.query = "old";
        // A query and a selection are set first, so that opening the palette can be seen to reset
        // both.
        q->palette.selected = 4;
        click_on(layout().start);
        const bool retro = name == ThemeName::Doors98;
        EXPECT_EQ(q->start_menu_open, retro);
        EXPECT_EQ(q->palette.open, !retro);
        if (!retro) {
            EXPECT_EQ(q->palette.query, "");
            EXPECT_EQ(q->palette.selected, 0u);
        }
        click_on(layout().start);  // a second click closes what the first opened
        EXPECT_FALSE(q->start_menu_open);
        EXPECT_FALSE(q->palette.open);
    }
}

TEST_F(Taskbar, WithoutTheSettingOrTheRetroSkinThereIsNoBar) {
    q->settings.theme = ThemeName::Dark;
    q->settings.taskbar = false;
    frames(2);
    click_on(layout().start);
    EXPECT_FALSE(q->palette.open);
}

TEST_F(Taskbar, ATabButtonFocusesItsTerminalAndShowsNothingBig) {
    app::Project& p = project_with({TabKind::Claude, TabKind::Shell, TabKind::Codex});
    const std::uint64_t third = p.tabs[2].id;
    // Maximized first, so the tab click can be seen to clear it.
    q->maximized = p.tabs[0].id;
    look(ThemeName::Doors98);
    click_on(button(0, 2));
    EXPECT_EQ(q->focus_request, third);
    EXPECT_EQ(q->projects[0].active_tab, 2u);
    EXPECT_FALSE(q->maximized);
}

TEST(TaskbarProjects, AnotherProjectBecomesActiveWithItsTabFocusedAndIsSavedWhileTheActiveOneIgnoresClicks) {
    Bar f(false);  // not in screenshot mode, so that it saves
    f.project_with({TabKind::Claude}, "one");
    app::Project& two = f.project_with({TabKind::Claude, TabKind::Shell}, "two");
    two.active_tab = 1;
    const std::uint64_t shell = two.tabs[1].id;
    f.project_with({TabKind::Claude}, "three").closed = true;  // a closed project has no button
    // Project one is active and maximized, so a click on its own button can be checked to change
    // nothing.
    f.q->active = 0;
    f.q->maximized = f.q->projects[0].tabs[0].id;
    f.look(ThemeName::Dark);
    ASSERT_EQ(f.layout().buttons.size(), 3u);  // one, its tab, two

    f.click_on(f.button(0));
    EXPECT_EQ(f.q->maximized, f.q->projects[0].tabs[0].id);  // the active project: nothing happens

    f.click_on(f.button(1));
    EXPECT_EQ(f.q->active, 1u);
    EXPECT_EQ(f.q->focus_request, shell);
    EXPECT_FALSE(f.q->maximized);
    // Pending saves finish before state.json is read back; its active index must be the clicked
    // project's.
    f.q->wait_for_saves();
    auto saved = app::read_state(testing_support::read_file(f.home.data() / "state.json"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->active, 1u);
}
