// Shells of the restored project started before the window: which ones, and how the first frame
// takes them over.
#include <gtest/gtest.h>

#include "app/early_terminals.h"
#include "app/save_file.h"
#include "support/eventually.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/terminal.h"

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
        auto early = app::EarlyTerminals::start(restored.home.data());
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
    EXPECT_EQ(app::EarlyTerminals::start(home.data())->count(), 0u);  // no state yet
    testing_support::write_file(home.data() / "state.json", "{damaged");
    EXPECT_EQ(app::EarlyTerminals::start(home.data())->count(), 0u);
    // Left for the window's start-up to set aside and explain.
    EXPECT_EQ(testing_support::read_file(home.data() / "state.json"), "{damaged");
}

TEST(EarlyTerminals, TheTabTakesItsEarlyShellAndOutputAsksForAFrame) {
    Restored restored(0);
    auto early = app::EarlyTerminals::start(restored.home.data());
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

}  // namespace
