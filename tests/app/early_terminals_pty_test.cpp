// Shells of the restored project started before the window: which ones, and how the first frame
// takes them over.
#include <gtest/gtest.h>

#include <sstream>

#include "app/early_terminals.h"
#include "app/save_file.h"
#include "gui/fonts.h"
#include "support/eventually.h"
#include "support/headless_imgui.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/terminal.h"
#include "theme/theme_name.h"

namespace {

using testing_support::eventually;

app::TabSave tab(std::uint64_t id, app::TabKind kind) {
    app::TabSave t;
    t.id = id;
    t.title = "tab " + std::to_string(id);
    t.kind = kind;
    return t;
}

struct Restored {
    testing_support::TempHome home;
    std::string first, second;  // the two projects' folders

    explicit Restored(std::uint64_t active, bool second_closed = false) {
        first = (home.root() / "first").string();
        second = (home.root() / "second").string();
        std::filesystem::create_directories(first);
        std::filesystem::create_directories(second);
        app::SaveFile file;
        app::ProjectSave& one = file.projects.emplace_back();
        one.name = "first";
        one.path = first;
        one.tabs = {tab(1, app::TabKind::Shell)};
        app::ProjectSave& two = file.projects.emplace_back();
        two.name = "second";
        two.path = second;
        two.tabs = {tab(2, app::TabKind::Claude), tab(3, app::TabKind::Shell), tab(4, app::TabKind::Shell)};
        two.closed = second_closed;
        file.active = active;
        file.next_id = 5;
        testing_support::write_file(home.data() / "state.json", app::write_state(file));
    }
};

TEST(EarlyTerminals, StartsTheShellsOfTheProjectTheWindowOpensOn) {
    struct Case {
        std::uint64_t active;
        bool second_closed;
        std::vector<std::uint64_t> started;
    };
    const Case cases[] = {
        {1, false, {3, 4}},  // agent tabs wait for the window, which starts them with their session
        {0, false, {1}},
        {7, false, {1}},  // an active index past the end opens the first project
        {1, true, {}},    // a closed project starts nothing
    };
    for (const Case& c : cases) {
        Restored restored(c.active, c.second_closed);
        auto early = app::EarlyTerminals::start(restored.home.data(), 1440, 900);
        EXPECT_EQ(early->count(), c.started.size()) << "active " << c.active;
        const std::string& folder = c.started == std::vector<std::uint64_t>{1} ? restored.first : restored.second;
        for (std::uint64_t id : c.started) {
            // Only for the same command in the same folder, and only once; at its pane's size.
            EXPECT_FALSE(early->take(id, "claude", folder, {}));
            EXPECT_FALSE(early->take(id, "", folder + "/elsewhere", {}));
            auto terminal = early->take(id, "", folder, {40, 160});
            ASSERT_TRUE(terminal) << "tab " << id;
            EXPECT_EQ(terminal->rows, 40);
            EXPECT_EQ(terminal->cols, 160);
            EXPECT_FALSE(early->take(id, "", folder, {}));
        }
    }
}

TEST(EarlyTerminals, NothingStartsFromAStateThatCannotBeRead) {
    testing_support::TempHome home;
    EXPECT_EQ(app::EarlyTerminals::start(home.data(), 1440, 900)->count(), 0u);  // no state yet
    testing_support::write_file(home.data() / "state.json", "{damaged");
    EXPECT_EQ(app::EarlyTerminals::start(home.data(), 1440, 900)->count(), 0u);
    // Left for the window's start-up to set aside and explain.
    EXPECT_EQ(testing_support::read_file(home.data() / "state.json"), "{damaged");
}

TEST(EarlyTerminals, TheTabTakesItsEarlyShellAndOutputAsksForAFrame) {
    Restored restored(0);
    auto early = app::EarlyTerminals::start(restored.home.data(), 1440, 900);
    ASSERT_EQ(early->count(), 1u);
    testing_support::TestApp app;
    auto q = app.start();
    ASSERT_EQ(q->active, 0u);
    app.cc.repaint->frame_started();
    ASSERT_EQ(app.cc.repaint->next_frame(), gui::Repaint::Clock::time_point::max());
    q->adopt_early_terminals(early);
    q->ensure_started(0, 0);
    app::Tab& shell = q->projects[0].tabs[0];
    ASSERT_TRUE(shell.terminal);
    EXPECT_FALSE(early->take(1, "", restored.first, {})) << "the tab started a second shell";
    // Output of the shell on screen asks the window for frames.
    EXPECT_TRUE(eventually([&] { return shell.terminal->last_output_ms() > 0; }));
    shell.terminal->mark_shown();
    shell.terminal->write("echo early\r");
    EXPECT_TRUE(eventually([&] { return app.cc.repaint->next_frame() != gui::Repaint::Clock::time_point::max(); }));
    EXPECT_EQ(shell.terminal->cwd(), restored.first);
}

// A shell prints its first lines for its pane: the size `stty size` gives at its start is the one
// its pane keeps once shown, whatever the layout around it, whether it started while the window
// opened or in the window's first frame. The message box below it is as high from the start as
// it is once drawn.
TEST(EarlyTerminals, AShellStartsOnItsPanesGrid) {
    struct Case {
        const char* what;
        float width, height;
        bool grid, explorer, hide_sidebar;
        float term_size;
        theme::ThemeName theme = theme::ThemeName::Dark;
    } cases[] = {
        {"one pane beside the sidebar, the second tab hidden", 1900, 1000, false, false, false, 13},
        {"a grid of three beside the explorer, no sidebar", 1900, 1000, true, true, true, 13},
        {"a larger text size", 1900, 1000, false, true, false, 16},
        {"one pane in a small window", 900, 600, false, false, false, 13},
        {"a grid in a small window", 900, 600, true, false, false, 13},
        {"one pane in a large window", 1800, 1000, false, false, false, 13},
        {"a grid in a large window", 1800, 1000, true, false, false, 13},
        {"one pane in a window of the first size", 1440, 900, false, false, false, 13},
        {"a grid in a window of the first size", 1440, 900, true, false, false, 13},
        // The side panels give way to the top bar.
        {"one pane beside both panels in the smallest window", 760, 480, false, true, false, 13},
        {"a grid beside both panels in a narrow window", 800, 500, true, true, false, 13},
        {"the retro skin in the smallest window", 760, 480, false, true, false, 13, theme::ThemeName::Doors98},
    };
    const char* shell = getenv("SHELL");
    const std::optional<std::string> old_shell = shell ? std::optional<std::string>(shell) : std::nullopt;
    setenv("SHELL", "/bin/bash", 1);
    for (const Case& c : cases) {
        for (bool before_window : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (before_window ? ", started while the window opens" : ", started by the first frame"));
            testing_support::TempHome home;
            testing_support::write_file(home.home() / ".bash_profile", "PS1='$ '\nstty size\n");
            const std::string folder = (home.root() / "site").string();
            std::filesystem::create_directories(folder);
            app::SaveFile file;
            app::ProjectSave& project = file.projects.emplace_back();
            project.name = "site";
            project.path = folder;
            project.grid = c.grid;
            project.tabs = {tab(1, app::TabKind::Shell), tab(2, app::TabKind::Shell)};
            if (c.grid) project.tabs.push_back(tab(3, app::TabKind::Shell));
            file.next_id = 4;
            file.show_explorer = c.explorer;
            file.hide_sidebar = c.hide_sidebar;
            file.settings.term_size = c.term_size;
            file.settings.theme = c.theme;
            file.settings.doors_boot = false;
            testing_support::write_file(home.data() / "state.json", app::write_state(file));

            std::shared_ptr<app::EarlyTerminals> early;
            if (before_window) early = app::EarlyTerminals::start(home.data(), c.width, c.height);
            testing_support::HeadlessImGui imgui(c.width, c.height);
            // Its glyphs made, as they are a moment after the window opens: what a stand-in size
            // measures meanwhile is the pane's own business.
            gui::Fonts::of_current().get(gui::Family::Monospace, c.term_size);
            gui::Fonts::of_current().build();
            testing_support::TestApp app;
            auto q = app.start();
            if (early) q->adopt_early_terminals(early);
            // Tabs view shows one pane at a time; the grid shows them all at once.
            const std::size_t shown_one_by_one = c.grid ? 1 : project.tabs.size();
            for (std::size_t k = 0; k < shown_one_by_one; ++k) {
                q->projects[0].active_tab = k;
                imgui.frames(3, [&](gui::FrameInput& input) { q->ui(imgui.context(), input); });
            }
            for (std::size_t k = 0; k < project.tabs.size(); ++k) {
                const app::Tab& shown = q->projects[0].tabs[k];
                ASSERT_TRUE(shown.terminal);
                if (early) {
                    EXPECT_FALSE(early->take(shown.id, "", folder, {})) << "tab " << k << " started a second shell";
                }
                int rows = 0, cols = 0;  // as the shell printed them first
                ASSERT_TRUE(eventually([&] {
                    std::istringstream lines(shown.terminal->screen_text());
                    return bool(lines >> rows >> cols);
                }));
                EXPECT_GT(shown.terminal->cols, 20) << "tab " << k;
                EXPECT_EQ(rows, shown.terminal->rows) << "tab " << k;
                EXPECT_EQ(cols, shown.terminal->cols) << "tab " << k;
            }
        }
    }
    if (old_shell)
        setenv("SHELL", old_shell->c_str(), 1);
    else
        unsetenv("SHELL");
}

}  // namespace
