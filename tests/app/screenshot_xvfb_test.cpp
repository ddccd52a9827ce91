/*
 * Runs the built program with --screenshot in a temporary home and checks its results. One test
 * checks the PNG it writes and that no data is left behind. Another checks the error when the
 * output's folder is really a file. A third checks the exit when no display variable is set. The
 * fixture's tests skip themselves when no display is available.
 */
#include <gtest/gtest.h>

#include "support/screenshot_runner.h"
#include "support/temp_home.h"

using namespace testing_support;

class ScreenshotRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    }
    // Starts from the temporary home's environment, asks for five frames, and lets extra override
    // any of it. 90 is passed as run_program's limit.
    RunResult shoot(const std::string& out, std::map<std::string, std::string> extra = {}) {
        auto env = home.env();
        env["QUILLMESH_SHOT_FRAMES"] = "5";
        for (auto& [k, v] : extra) env[k] = v;
        return run_program(QUILLMESH_BINARY, {"--screenshot", out}, env, 90);
    }
    TempHome home;
};

TEST_F(ScreenshotRun, WritesTheWindowAndLeavesTheDataFolderAlone) {
    auto out = home.root() / "shots" / "window.png";
    RunResult r = shoot(out.string());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto img = load_png(out);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 1440);
    EXPECT_EQ(img->height, 900);
    // The center pixel must be fully opaque.
    EXPECT_EQ(img->pixel(720, 450).a, 255);
    // Taking a screenshot writes nothing into the data folder or the home folder.
    EXPECT_TRUE(std::filesystem::is_empty(home.data()));
    EXPECT_TRUE(std::filesystem::is_empty(home.home()));
}

TEST_F(ScreenshotRun, AFailedWriteSaysSoAndFails) {
    // A plain file where a folder is expected makes the output path impossible to create.
    auto blocker = write_file(home.root() / "not-a-folder", "x");
    RunResult r = shoot((blocker / "window.png").string());
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find("screenshot failed: "), std::string::npos) << r.err;
}

TEST(NoDisplay, StartSaysWhyAndFails) {
    TempHome home;
    auto env = home.env();
    // Both display variables are set empty, not left unset, so neither one can be inherited.
    env["DISPLAY"] = "";
    env["WAYLAND_DISPLAY"] = "";
    RunResult r = run_program(QUILLMESH_BINARY, {}, env, 30);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("no graphical display"), std::string::npos) << r.err;
}
