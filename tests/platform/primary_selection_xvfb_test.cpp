// Reading the PRIMARY selection from other programs on the test display.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <future>

#include "platform/primary_selection.h"
#include "process/runner.h"
#include "support/eventually.h"
#include "support/screenshot_runner.h"
#include "support/temp_home.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using testing_support::eventually;

// xclip in the foreground owns PRIMARY until it is stopped.
process::Detached own_primary(const std::filesystem::path& content) {
    auto owner =
        process::start_detached(process::Command({"xclip", "-quiet", "-selection", "primary", "-i", content.string()}));
    EXPECT_TRUE(owner);
    // Once xclip itself reads it back, the owner is serving.
    EXPECT_TRUE(eventually([&] {
        process::Command read({"xclip", "-o", "-selection", "primary"});
        read.timeout_ms = 5000;
        return !process::run(read).out.empty();
    }));
    return *owner;
}

// A client that takes PRIMARY and never answers a request for it.
struct SilentOwner {
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    SilentOwner() {
        xcb_window_t w = xcb_generate_id(conn);
        xcb_create_window(conn, XCB_COPY_FROM_PARENT, w, xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root, 0, 0,
                          1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(conn, w, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));  // round trip
    }
    ~SilentOwner() { xcb_disconnect(conn); }
};

TEST(PrimarySelection, ReadsWhatAnotherProgramSelected) {
    if (!testing_support::have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    testing_support::TempHome home;
    const std::string small = "grüße ✓\nsecond line";
    // Past what one request carries: the owner hands it over in parts.
    std::string large;
    while (large.size() < (5u << 20)) large += "line " + std::to_string(large.size()) + " ·\n";
    for (const std::string& text : {small, large}) {
        process::Detached owner = own_primary(testing_support::write_file(home.root() / "selected.txt", text));
        std::string got = primary_selection_text();
        EXPECT_EQ(got.size(), text.size());
        EXPECT_TRUE(got == text);
        owner.stop(0);
        EXPECT_TRUE(eventually([&] { return !owner.running(); }));
    }

    // From a worker, as the window asks.
    process::Detached owner = own_primary(testing_support::write_file(home.root() / "selected.txt", small));
    auto answer = std::make_shared<std::promise<std::string>>();
    auto result = answer->get_future();
    read_primary_selection([answer](std::string text) { answer->set_value(std::move(text)); });
    EXPECT_EQ(result.get(), small);
    owner.stop(0);
    EXPECT_TRUE(eventually([&] { return !owner.running(); }));
}

TEST(PrimarySelection, NoOwnerOrOneThatNeverAnswersGivesNothing) {
    if (!testing_support::have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    {
        SilentOwner silent;
        EXPECT_EQ(primary_selection_text(100ms), "");
    }
    // Its connection closed: nobody owns the selection now.
    EXPECT_EQ(primary_selection_text(), "");
}

}  // namespace
}  // namespace platform
