// The real window on the test display: keys typed through the X server, and the PRIMARY
// selection it owns, read by another program.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <string>

#include "gui/shell.h"
#include "process/runner.h"
#include "support/screenshot_runner.h"
#include "support/test_window.h"
#include "term/keys.h"

namespace {

process::Result run(std::vector<std::string> argv) {
    process::Command c(std::move(argv));
    c.timeout_ms = 20000;  // only stops a hung test
    return process::run(c);
}

// Takes the keyboard focus, runs `script` on a worker while frames go on, and closes once it
// has ended. Every key and text event becomes the bytes a terminal would send for it.
class Scripted : public gui::App {
public:
    Scripted(gui::CreationContext& cc, std::function<void(gui::Window&)> first, std::function<void()> script,
             std::string& bytes)
        : cc_(cc), first_(std::move(first)), script_(std::move(script)), bytes_(bytes) {}

    void ui(ImGuiContext*, gui::FrameInput& input) override {
        for (const gui::Event& e : input.events) bytes_ += term::key_sequence(e, false);
        if (!started_) {
            started_ = true;
            cc_.window->focus();
            first_(*cc_.window);
            done_ = std::async(std::launch::async, script_);
        } else if (done_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            // The script's last events may still be on their way: one more round of frames.
            if (++after_ > 3) cc_.window->close();
        }
        cc_.repaint->request_after(20);
    }

private:
    gui::CreationContext& cc_;
    std::function<void(gui::Window&)> first_;
    std::function<void()> script_;
    std::string& bytes_;
    bool started_ = false;
    int after_ = 0;
    std::future<void> done_;
};

std::string run_window(std::function<void(gui::Window&)> first, std::function<void()> script) {
    std::string bytes;
    gui::ShellResult r = testing_support::run_test_window(
        400, 300, [&](gui::CreationContext& cc) { return std::make_unique<Scripted>(cc, first, script, bytes); });
    EXPECT_FALSE(r.error) << *r.error;
    return bytes;
}

}  // namespace

// Alt with a printable key is Meta: ESC and the character the layout gives, Shift included.
// AltGr (ISO_Level3_Shift, X's Mod5) is no Alt: what the layout puts on its level comes as plain
// text (the test display's US keymap has q there). Ctrl and Super combinations are keys, not text.
TEST(WindowInput, AltTypesMetaAndAltGrTypesItsCharacter) {
    if (!testing_support::have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    process::Result typed;
    std::string bytes = run_window(
        [](gui::Window&) {},
        [&] {
            typed = run({"xdotool", "key", "--delay", "20", "a", "alt+b", "alt+shift+b", "alt+shift+1", "alt+period",
                         "ctrl+b", "super+b", "keydown", "ISO_Level3_Shift", "key", "q", "keyup", "ISO_Level3_Shift"});
        });
    EXPECT_TRUE(typed.ok()) << typed.err;
    EXPECT_EQ(bytes,
              "a\x1b"
              "b\x1b"
              "B\x1b!\x1b.\x02q");
}

TEST(WindowInput, AnotherProgramReadsThePrimarySelectionTheWindowTook) {
    if (!testing_support::have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    const std::string text = "grüße ✓ from the window";
    process::Result read;
    run_window([&](gui::Window& w) { w.set_primary_text(text); },
               [&] {
                   read = run({"xclip", "-o", "-selection", "primary"});
               });
    EXPECT_TRUE(read.ok()) << read.err;
    EXPECT_EQ(read.out, text);
}
