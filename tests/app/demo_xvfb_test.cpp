// Screenshot mode's demo scene on the test display, probed at the rectangles the layout code
// computes, and one real run that starts an agent (the fake claude) and saves its tab.
#include <gtest/gtest.h>

#include <signal.h>

#include "app/grid_layout.h"
#include "app/panel_layout.h"
#include "app/save_file.h"
#include "app/state_store.h"
#include "app/topbar_layout.h"
#include "process/runner.h"
#include "support/eventually.h"
#include "support/fake_agents.h"
#include "support/screenshot_runner.h"
#include "support/temp_home.h"
#include "theme/theme.h"

using namespace testing_support;

namespace {

Rgba rgba(gui::Color c) { return {c.r, c.g, c.b, 255}; }

struct DemoShot : ::testing::Test {
    void SetUp() override {
        if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    }
    std::optional<Image> shoot(const std::string& name, std::map<std::string, std::string> extra) {
        auto env = home.env();
        env["QUILLMESH_SHOT_FRAMES"] = "8";
        for (auto& [k, v] : extra) env[k] = v;
        // Kept for looking at after the run.
        auto out = std::filesystem::path(::testing::TempDir()) / ("quillmesh-demo-" + name + ".png");
        RunResult r = run_program(QUILLMESH_BINARY, {"--screenshot", out.string()}, env, 90);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return load_png(out);
    }
    // The three panes of the first project's grid and the 8-px gaps around them.
    void expect_grid(const Image& img, const theme::Theme& t, bool taskbar) {
        app::PanelRects places =
            app::panel_rects({0, 0, 1440, 900}, {taskbar, 224.0f, std::nullopt, app::topbar_row_height(true)});
        auto panes = app::grid_rects(3, places.central);
        for (const gui::Rect& p : panes)
            EXPECT_GT(img.share_near(int(p.x0), int(p.y0), int(p.x1), int(p.y1), rgba(t.term_bg)), 0.6)
                << p.x0 << "," << p.y0;
        // Between the two panes of the first row, and between the rows.
        EXPECT_GT(
            img.share_near(int(panes[0].x1) + 1, int(panes[0].y0), int(panes[1].x0) - 1, int(panes[0].y1), rgba(t.bg)),
            0.95);
        EXPECT_GT(
            img.share_near(int(panes[2].x0), int(panes[0].y1) + 1, int(panes[2].x1), int(panes[2].y0) - 1, rgba(t.bg)),
            0.95);
        EXPECT_GT(img.share_near(int(places.central.x0), int(places.central.y0), int(places.central.x1),
                                 int(places.central.y0) + 7, rgba(t.bg)),
                  0.95);
    }
    TempHome home;
};

}  // namespace

TEST_F(DemoShot, TheFirstProjectIsAGridOfThreePanes) {
    auto img = shoot("default", {});
    ASSERT_TRUE(img);
    expect_grid(*img, theme::Theme::of(theme::ThemeName::Dark), false);
    EXPECT_TRUE(std::filesystem::is_empty(home.data()));
}

TEST_F(DemoShot, TheRetroSkinHasItsGreyTaskbar) {
    auto img = shoot("doors98", {{"QUILLMESH_THEME", "DOORS 98"}});
    ASSERT_TRUE(img);
    expect_grid(*img, theme::Theme::of(theme::ThemeName::Doors98), true);
    // Grey between the last task button and the tray (the buttons themselves are tested with the taskbar).
    EXPECT_GT(img->share_near(1000, 900 - 26, 1340, 900 - 6, {0xc0, 0xc0, 0xc0, 255}), 0.99);
}

TEST_F(DemoShot, EnglishTextsKeepTheLayout) {
    auto img = shoot("english", {{"QUILLMESH_DEMO_EN", "1"}, {"QUILLMESH_THEME", "light"}});
    ASSERT_TRUE(img);
    expect_grid(*img, theme::Theme::of(theme::ThemeName::Light), false);
}

TEST(RealRun, TheTabStartsItsAgentAndTheStateKeepsItsSession) {
    if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    TempHome home;
    auto folder = home.root() / "site";
    std::filesystem::create_directories(folder);
    app::SaveFile saved;
    saved.settings.claude_cmd = fake_agent("claude").string();
    saved.settings.remote_control = false;
    app::ProjectSave project;
    project.name = "site";
    project.path = folder.string();
    app::TabSave tab;
    tab.id = 1;
    tab.title = "Claude 1";
    project.tabs.push_back(tab);
    saved.projects.push_back(project);
    saved.next_id = 2;
    saved.settings.last_version = "";  // what's new would save too; either way the tab stays
    ASSERT_TRUE(app::store_state(home.data(), app::write_state(saved)));

    process::Command command({QUILLMESH_BINARY});
    for (auto& [k, v] : home.env()) command.env.set(k, v);
    auto program = process::start_detached(command);
    ASSERT_TRUE(program);
    auto records = home.home() / ".fake-agents";
    // The tab's run, not the agent tools' version check that may come first.
    auto tab_run = [&]() -> std::optional<FakeRun> {
        for (auto& run : fake_runs(records, "claude"))
            if (run.argv != std::vector<std::string>{"--version"}) return run;
        return std::nullopt;
    };
    bool started = eventually([&] { return tab_run().has_value(); });
    // A quit signal closes the program as a quit does: the state is saved, the agent stopped.
    kill(program->pid(), SIGTERM);
    bool ended = eventually([&] { return !program->running(); });
    if (!ended) program->stop();
    ASSERT_TRUE(started);
    EXPECT_TRUE(ended);
    auto run = *tab_run();
    pid_t agent = run.pid;
    EXPECT_TRUE(eventually([&] { return kill(agent, 0) != 0; })) << "the agent outlived the program";
    ASSERT_EQ(run.argv.size(), 4u);
    EXPECT_EQ(run.argv[0], "--session-id");
    EXPECT_EQ(run.argv[2], "--mcp-config");  // the workers server runs outside screenshot mode
    EXPECT_EQ(run.argv[3], (home.data() / "mcp" / "tab-1.json").string());
    EXPECT_EQ(run.cwd, folder.string());

    auto state = app::read_state(read_file(home.data() / "state.json"));
    ASSERT_TRUE(state);
    ASSERT_EQ(state->projects.size(), 1u);
    ASSERT_EQ(state->projects[0].tabs.size(), 1u);
    EXPECT_EQ(state->projects[0].tabs[0].session_id, run.argv[1]);
}
