// The clipboard's image detection against a real clipboard owner on the test display.
#include <gtest/gtest.h>

#include <future>

#include "platform/clipboard_image.h"
#include "process/runner.h"
#include "support/eventually.h"
#include "support/screenshot_runner.h"
#include "support/temp_home.h"

namespace platform {
namespace {

using testing_support::eventually;

bool ask() {
    auto answer = std::make_shared<std::promise<bool>>();
    auto result = answer->get_future();
    detect_clipboard_image([answer](bool image) { answer->set_value(image); });
    return result.get();
}

// xclip in the foreground owns the clipboard until it is stopped.
process::Detached own_clipboard(const std::string& type, const std::filesystem::path& content) {
    auto owner = process::start_detached(
        process::Command({"xclip", "-quiet", "-selection", "clipboard", "-t", type, "-i", content.string()}));
    EXPECT_TRUE(owner);
    return *owner;
}

TEST(ClipboardImage, SeesAnImageAndNotText) {
    if (!testing_support::have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    testing_support::TempHome home;
    auto png = testing_support::write_file(home.root() / "shot.png", "\x89PNG\r\n\x1a\n");
    auto text = testing_support::write_file(home.root() / "note.txt", "hello");

    process::Detached image_owner = own_clipboard("image/png", png);
    EXPECT_TRUE(eventually([] { return ask(); }));
    image_owner.stop(0);

    process::Detached text_owner = own_clipboard("UTF8_STRING", text);
    // Wait until the text owner answers, then the answer is no image.
    EXPECT_TRUE(eventually([] {
        process::Command c({"xclip", "-selection", "clipboard", "-o"});
        c.timeout_ms = 1000;
        return process::run(c).out == "hello";
    }));
    EXPECT_FALSE(ask());
    text_owner.stop(0);
}

}  // namespace
}  // namespace platform
