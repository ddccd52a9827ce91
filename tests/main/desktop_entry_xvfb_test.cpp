// The desktop entry and icons that put the program in the application menu, installed into a
// temporary XDG home, started from the entry as the desktop would, and removed again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/screenshot_runner.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using testing_support::TempHome;

namespace {

// QUILLMESH_SOURCE_DIR is a compile definition, so the script is run from the source tree.
const std::string kScript = std::string(QUILLMESH_SOURCE_DIR) + "/scripts/install-desktop.sh";

// Returns the text after the first line that starts with key followed by "="; for example
// "Icon=quillmesh" gives "quillmesh". The "=" keeps "Icon" from matching a longer key, and a key
// that is not there gives an empty string.
std::string entry_value(const std::string& entry, const std::string& key) {
    std::istringstream in(entry);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return {};
}

}  // namespace

TEST(DesktopEntry, InstallsAValidEntryThatStartsTheProgramAndUninstalls) {
    // The entry's command is started to take a screenshot, which needs a display.
    if (!testing_support::have_display()) GTEST_SKIP() << "needs a display";
    TempHome home;
    auto env = home.env();
    const fs::path data = home.root() / "xdg-data";
    // XDG_DATA_HOME points the script at the temporary home, so the entry and icons are written
    // only there.
    env["XDG_DATA_HOME"] = data.string();

    auto installed = testing_support::run_program("/bin/bash", {kScript, QUILLMESH_BINARY}, env);
    ASSERT_EQ(installed.exit_code, 0) << installed.err;
    const fs::path entry_path = data / "applications/quillmesh.desktop";
    std::string entry = testing_support::read_file(entry_path);

    // The validator runs only where it is installed; otherwise the entry is checked just by the
    // fields below.
    if (fs::exists("/usr/bin/desktop-file-validate")) {
        auto valid = testing_support::run_program("/usr/bin/desktop-file-validate", {entry_path.string()}, env);
        EXPECT_EQ(valid.exit_code, 0) << valid.out << valid.err;
    }
    EXPECT_EQ(entry_value(entry, "Icon"), "quillmesh");
    // Desktops group the window under the entry by its X class.
    EXPECT_EQ(entry_value(entry, "StartupWMClass"), "Quillmesh");
    // One icon for each listed size, each a square of that many pixels.
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        auto n = std::to_string(size);
        auto icon = testing_support::load_png(data / "icons/hicolor" / (n + "x" + n) / "apps/quillmesh.png");
        ASSERT_TRUE(icon) << size;
        EXPECT_EQ(icon->width, size);
        EXPECT_EQ(icon->height, size);
    }

    // The entry's command starts the installed program.
    const std::string exec = entry_value(entry, "Exec");
    // Exec must equal the binary's canonical path: absolute, with links resolved.
    ASSERT_EQ(exec, fs::canonical(QUILLMESH_BINARY).string());
    const fs::path shot = home.root() / "shot.png";
    auto started = testing_support::run_program(exec, {"--screenshot", shot.string()}, env, 120);
    EXPECT_EQ(started.exit_code, 0) << started.err;
    EXPECT_TRUE(testing_support::load_png(shot));

    // Uninstalling must remove the entry and the icons; one icon size stands for the rest.
    auto removed = testing_support::run_program("/bin/bash", {kScript, "--uninstall"}, env);
    ASSERT_EQ(removed.exit_code, 0) << removed.err;
    EXPECT_FALSE(fs::exists(entry_path));
    EXPECT_FALSE(fs::exists(data / "icons/hicolor/48x48/apps/quillmesh.png"));
}

// This case needs no display: the script has to fail before writing anything.
TEST(DesktopEntry, AMissingProgramIsSaidAndNothingIsWritten) {
    TempHome home;
    auto env = home.env();
    const fs::path data = home.root() / "xdg-data";
    env["XDG_DATA_HOME"] = data.string();
    auto r = testing_support::run_program("/bin/bash", {kScript, (home.root() / "nowhere/quillmesh").string()}, env);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find("There is no Quillmesh program at"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(data / "applications/quillmesh.desktop"));
}
