#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "gui/shell.h"
#include "support/temp_home.h"

namespace {

// Counts its frames and closes after the first.
class OneFrame : public gui::App {
public:
    OneFrame(gui::CreationContext& cc, int& frames) : window_(cc.window), frames_(frames) {}
    void ui(ImGuiContext*, gui::FrameInput&) override {
        ++frames_;
        window_->close();
    }

private:
    gui::Window* window_;
    int& frames_;
};

}  // namespace

// The display opened before the window: the window opens on it, Xlib's compose cache goes under
// the user's cache folder, and the tabs' programs see the environment the user started us with.
TEST(WindowShell, AnEarlyDisplayServesTheWindowAndLeavesTheEnvironmentAlone) {
    const struct {
        const char* users_setting;  // XCOMPOSECACHE before the start
    } cases[] = {{nullptr}, {"/nowhere/compose"}};
    for (const auto& c : cases) {
        testing_support::TempHome home;
        if (c.users_setting)
            setenv("XCOMPOSECACHE", c.users_setting, 1);
        else
            unsetenv("XCOMPOSECACHE");
        gui::open_display_early();
        const char* after = std::getenv("XCOMPOSECACHE");
        EXPECT_EQ(after ? std::optional<std::string>(after) : std::nullopt,
                  c.users_setting ? std::optional<std::string>(c.users_setting) : std::nullopt);
        const auto folder = home.root() / "xdg-cache" / "Quillmesh" / "compose";
        EXPECT_EQ(std::filesystem::is_directory(folder), c.users_setting == nullptr);
        // Xlib writes no cache for root.
        if (!c.users_setting && geteuid() != 0) {
            EXPECT_FALSE(std::filesystem::is_empty(folder));
        }

        int frames = 0;
        gui::WindowOptions options;
        options.width = 400;
        options.height = 300;
        options.take_focus = false;
        options.keep_geometry = false;
        bool after_first = false;
        options.after_first_frame = [&] { after_first = true; };
        gui::ShellResult r = gui::run_shell(
            options, [&](gui::CreationContext& cc) -> std::unique_ptr<gui::App> { return std::make_unique<OneFrame>(cc, frames); });
        ASSERT_FALSE(r.error) << *r.error;
        EXPECT_GE(frames, 1);
        EXPECT_TRUE(after_first);
        unsetenv("XCOMPOSECACHE");
    }
}
