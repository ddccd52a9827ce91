// The update windows and the Updates page as the real program paints them in screenshot mode
// (QUILLMESH_UPDATE_DEMO), probed for the colours each form must show where it shows them. The
// pictures stay in the test's temporary folder for looking at.
#include <gtest/gtest.h>

#include "app/settings_layout.h"
#include "support/screenshot_runner.h"
#include "support/temp_home.h"
#include "support/test_window.h"
#include "theme/theme.h"

using namespace testing_support;

namespace {

struct UpdateShot : ::testing::Test {
    void SetUp() override {
        if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    }
    Image shoot(const std::string& name, std::map<std::string, std::string> extra) {
        auto env = home.env();
        env["QUILLMESH_SHOT_FRAMES"] = "6";
        for (auto& [k, v] : extra) env[k] = v;
        auto out = std::filesystem::path(::testing::TempDir()) / ("quillmesh-update-" + name + ".png");
        RunResult r = run_program(QUILLMESH_BINARY, {"--screenshot", out.string()}, env, 90);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        auto img = load_png(out);
        EXPECT_TRUE(img) << name;
        return img ? *img : Image{};
    }
    TempHome home;
};

// The window sits in the middle: the column it takes at most.
constexpr int kX0 = 1440 / 2 - 256, kX1 = 1440 / 2 + 256;

double share(const Image& img, int x0, int y0, int x1, int y1, gui::Color c, int tol = 6) {
    return img.share_near(x0, y0, x1, y1, rgba(c), tol);
}

}  // namespace

TEST_F(UpdateShot, WindowForms) {
    const theme::Theme t = theme::Theme::of(theme::ThemeName::Dark);
    struct Form {
        const char* demo;
        double gold_at_least;  // share of the middle column: buttons, the progress bar
    } forms[] = {{"available", 0.004}, {"downloading", 0.004}, {"ready", 0.004}, {"whatsnew", 0.002}};
    for (const Form& f : forms) {
        Image img = shoot(f.demo, {{"QUILLMESH_UPDATE_DEMO", f.demo}});
        ASSERT_EQ(img.width, 1440) << f.demo;
        EXPECT_GT(share(img, kX0, 150, kX1, 750, t.attention), f.gold_at_least) << f.demo;
        // The backdrop darkens the sidebar beside the window.
        EXPECT_GT(img.share_near(20, 760, 200, 860, over(gui::Color::premultiplied(0, 0, 0, 110), t.panel), 3), 0.9)
            << f.demo;
        EXPECT_LT(share(img, 0, 0, kX0 - 20, 900, t.attention, 2), 0.001) << f.demo;
    }
}

TEST_F(UpdateShot, UpdatesPageInEachState) {
    const theme::Theme t = theme::Theme::of(theme::ThemeName::Dark);
    const app::SettingsLayout l = app::settings_layout({0, 0, 1440, 900});
    struct Form {
        const char* demo;  // none: the idle updater
        gui::Color line;   // the colour of the line under the version row
        double at_least;   // its share of that band; 0: no line
        bool gold;         // the install button or the progress bar in gold
    } forms[] = {
        {"", t.text_dim, 0, false},
        {"checking-page", t.text_dim, 0.003, false},
        {"uptodate-page", t.green, 0.003, false},
        {"available-page", t.attention, 0.003, true},
        {"downloading-page", t.text_dim, 0.003, true},
        {"ready-page", t.green, 0.003, true},
        {"failed-page", t.working, 0.003, false},
        {"staged-page", t.green, 0.003, false},
    };
    for (const Form& f : forms) {
        std::map<std::string, std::string> env{{"QUILLMESH_SETTINGS", "updates"}, {"QUILLMESH_SETTINGS_TOP", "1"}};
        if (*f.demo) env["QUILLMESH_UPDATE_DEMO"] = f.demo;
        Image img = shoot(*f.demo ? f.demo : "idle-page", env);
        ASSERT_EQ(img.width, 1440) << f.demo;
        // The page shows, not a window over it: the page area's face beside its title.
        EXPECT_GT(share(img, int(l.page.x1 - 60), int(l.page.y0 + 10), int(l.page.x1 - 24), int(l.page.y0 + 60),
                        t.surface, 2),
                  0.98)
            << f.demo;
        // The state line (or the staged line) right under the version row.
        const int x0 = int(l.page.x0 + 28), y0 = int(l.page.y0 + 182), x1 = int(l.page.x0 + 420), y1 = y0 + 22;
        if (f.at_least > 0)
            EXPECT_GT(share(img, x0, y0, x1, y1, f.line, 40), f.at_least) << f.demo;
        else
            EXPECT_LT(share(img, x0, y0, x1, y1, f.line, 40), 0.001) << f.demo;
        const double gold = share(img, int(l.page.x0), y1, int(l.page.x1), int(l.page.y1), t.attention, 3);
        if (f.gold)
            EXPECT_GT(gold, 0.01) << f.demo;
        else
            EXPECT_LT(gold, 0.001) << f.demo;
    }
}

TEST_F(UpdateShot, OfferInTheRetroSkin) {
    const theme::Theme t = theme::Theme::of(theme::ThemeName::Doors98);
    Image img = shoot("retro", {{"QUILLMESH_UPDATE_DEMO", "available"}, {"QUILLMESH_THEME", "doors 98"}});
    ASSERT_EQ(img.width, 1440);
    EXPECT_GT(share(img, kX0, 150, kX1, 750, t.attention), 0.004);
    EXPECT_GT(share(img, kX0, 150, kX1, 750, t.text, 30), 0.002);
}
