// --help, --version and refused options answer on a machine without a display, before any window
// is tried.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/screenshot_runner.h"
#include "support/temp_home.h"
#include "update/version.h"

namespace {

testing_support::RunResult run_without_display(const std::vector<std::string>& args,
                                               const testing_support::TempHome& home) {
    auto env = home.env();
    env["DISPLAY"] = "";
    env["WAYLAND_DISPLAY"] = "";
    return testing_support::run_program(QUILLMESH_BINARY, args, env);
}

testing_support::RunResult run_without_display(const std::vector<std::string>& args) {
    testing_support::TempHome home;
    return run_without_display(args, home);
}

}  // namespace

TEST(HelpAndVersion, AnswerOnStandardOutputWithoutADisplay) {
    auto version = run_without_display({"--version"});
    EXPECT_EQ(version.exit_code, 0) << version.err;
    EXPECT_EQ(version.out, "Quillmesh " + std::string(update::kRunningVersion) + "\n");
    EXPECT_EQ(version.err, "");

    auto help = run_without_display({"--help"});
    EXPECT_EQ(help.exit_code, 0) << help.err;
    EXPECT_EQ(help.out.rfind("Usage: quillmesh [--screenshot FILE]\n", 0), 0u) << help.out;
    for (const char* named : {"--version", "QUILLMESH_DATA_DIR", "QUILLMESH_SHOT_SIZE", "OPENAI_API_KEY"})
        EXPECT_NE(help.out.find(named), std::string::npos) << named;
    EXPECT_EQ(help.err, "");
}

TEST(HelpAndVersion, UnknownOptionSaysSoAndExitsTwo) {
    auto r = run_without_display({"--verbose"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quillmesh: unknown option --verbose\nTry 'quillmesh --help'.\n");
}

// Refused before the display or the data folder is touched: a second copy would otherwise bring
// the running one forward, and a fresh data folder would get a lock and a state file.
TEST(HelpAndVersion, ScreenshotWithoutAFileSaysSoAndExitsTwo) {
    testing_support::TempHome home;
    auto r = run_without_display({"--screenshot"}, home);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quillmesh: option --screenshot needs a file\nTry 'quillmesh --help'.\n");
    EXPECT_TRUE(!std::filesystem::exists(home.data()) || std::filesystem::is_empty(home.data()));
}
