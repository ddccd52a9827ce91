// The watcher against a drag source on the test display, with a plain window standing in for
// the program's: enter, positions, leave, a drop with its data, and a drag of something else.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/drag_watch.h"
#include "support/eventually.h"
#include "support/screenshot_runner.h"
#include "support/xdnd_source.h"

using testing_support::eventually;
using testing_support::XdndSource;

namespace {

// Creates a 400-by-300 window at (100, 100) on the root, marks it XdndAware version 5 and starts
// the watcher on it; every test is skipped without a display.
class DragWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing_support::have_display()) GTEST_SKIP() << "needs a display";
        source = std::make_unique<XdndSource>();
        xcb_connection_t* c = source->connection();
        target = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, target, source->root(), 100, 100, 400, 300, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        // XdndAware holds one 32-bit atom-typed value, the protocol version the window accepts.
        std::uint32_t version = 5;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, target, source->atom("XdndAware"), XCB_ATOM_ATOM, 32, 1,
                            &version);
        xcb_map_window(c, target);
        xcb_flush(c);
        // Each wake-up callback bumps wakes, which the drop test expects to be above zero by the
        // end.
        watch = platform::DragWatch::start(target, [this] { ++wakes; });
        ASSERT_TRUE(watch);
    }
    void TearDown() override {
        // The watcher is stopped before the window it watches is destroyed.
        watch.reset();
        // source stays null when SetUp skipped for want of a display.
        if (source) {
            xcb_destroy_window(source->connection(), target);
            xcb_flush(source->connection());
        }
    }
    std::unique_ptr<XdndSource> source;
    xcb_window_t target = 0;
    std::atomic<int> wakes{0};
    std::unique_ptr<platform::DragWatch> watch;
};

}  // namespace

TEST_F(DragWatchTest, FollowsADragOfFilesAndHandsOverTheDrop) {
    EXPECT_NE(source->message_window(target), target) << "the window names a proxy";
    source->enter(target, {"text/uri-list", "text/plain"});
    EXPECT_TRUE(eventually([&] { return watch->hover().active; }));
    // Enter carries no coordinates, so the hover is active with an unknown position until the
    // first position message.
    EXPECT_FALSE(watch->hover().position_known);

    source->position(target, 150, 160);
    auto status = source->wait_status();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->target, target);
    EXPECT_TRUE(status->accepted);
    EXPECT_EQ(status->action, source->atom("XdndActionCopy"));
    // Positions are sent in root coordinates and reported relative to the window at (100, 100):
    // (150, 160) becomes (50, 60).
    platform::DragHover at{.active = true, .position_known = true, .x = 50, .y = 60};
    EXPECT_TRUE(eventually([&] { return watch->hover() == at; }));

    source->position(target, 420, 380);
    ASSERT_TRUE(source->wait_status());
    // (420, 380) likewise becomes (320, 280), still inside the 400-by-300 window.
    platform::DragHover moved{.active = true, .position_known = true, .x = 320, .y = 280};
    EXPECT_TRUE(eventually([&] { return watch->hover() == moved; }));

    // The drop carries no coordinates; the drop's x and y checked below come from the last
    // position.
    source->drop(target);
    ASSERT_TRUE(source->serve_uri_list("file:///tmp/a%20b\r\nfile:///etc/hosts\r\n"));
    auto finished = source->wait_finished();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(finished->accepted);
    EXPECT_FALSE(watch->hover().active);
    auto drops = watch->take_drops();
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].paths, (std::vector<std::string>{"/tmp/a b", "/etc/hosts"}));
    EXPECT_EQ(drops[0].x, 320);
    EXPECT_EQ(drops[0].y, 280);
    // take_drops hands each drop over once, so a second call finds nothing.
    EXPECT_TRUE(watch->take_drops().empty());
    EXPECT_GT(wakes.load(), 0);
}

TEST_F(DragWatchTest, ALeaveEndsTheHoverAndSomethingElseThanFilesIsRefused) {
    source->enter(target, {"text/uri-list"});
    source->position(target, 200, 200);
    ASSERT_TRUE(source->wait_status());
    EXPECT_TRUE(eventually([&] { return watch->hover().position_known; }));
    // A leave after a known position must end the hover without a drop.
    source->leave(target);
    EXPECT_TRUE(eventually([&] { return !watch->hover().active; }));

    // A drag offering only text/plain is refused at its first position and never makes the hover
    // active; its drop is finished as not accepted and queues nothing.
    source->enter(target, {"text/plain"});
    source->position(target, 200, 200);
    auto status = source->wait_status();
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->accepted);
    EXPECT_FALSE(watch->hover().active);
    source->drop(target);
    auto finished = source->wait_finished();
    ASSERT_TRUE(finished);
    EXPECT_FALSE(finished->accepted);
    EXPECT_TRUE(watch->take_drops().empty());
}
