// The program runs wrapped in the app that answers a second start: every call of the window's
// loop must reach it, the housekeeping between frames too.
#include "main/window_forward.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the name of each call in the vector it shares with the test; exit_code returns 3 so the
// test can see the value coming back through the wrapper.
struct Recorder : gui::App {
    std::vector<std::string>* calls;
    explicit Recorder(std::vector<std::string>* c) : calls(c) {}
    void raw_input_hook(ImGuiContext*, gui::FrameInput&) override { calls->push_back("raw_input_hook"); }
    void ui(ImGuiContext*, gui::FrameInput&) override { calls->push_back("ui"); }
    void housekeeping() override { calls->push_back("housekeeping"); }
    void on_close_request() override { calls->push_back("on_close_request"); }
    void on_exit() override { calls->push_back("on_exit"); }
    // The vector is reached through a pointer, so even this const override can append to it.
    int exit_code() const override {
        calls->push_back("exit_code");
        return 3;
    }
    bool before_frame(ImGuiContext*) override {
        calls->push_back("before_frame");
        return true;
    }
};

TEST(ForwardingApp, PassesEveryCallOfTheLoopToTheProgram) {
    std::vector<std::string> calls;
    // The Recorder is moved into the wrapper; only its calls are watched, and the other two
    // arguments are not used by the test.
    entry::ForwardingApp app(std::make_unique<Recorder>(&calls), nullptr, std::make_shared<entry::ForwardRequests>());
    // Calls go through a gui::App reference, as the window's loop makes them, so the wrapper's
    // overrides are reached virtually.
    gui::App& loop_side = app;
    gui::FrameInput input;
    loop_side.raw_input_hook(nullptr, input);
    EXPECT_TRUE(loop_side.before_frame(nullptr));
    loop_side.ui(nullptr, input);
    loop_side.housekeeping();
    loop_side.on_close_request();
    EXPECT_EQ(loop_side.exit_code(), 3);
    loop_side.on_exit();
    // The record must match the order of the calls above, with each call passed on exactly once.
    EXPECT_EQ(calls, (std::vector<std::string>{"raw_input_hook", "before_frame", "ui", "housekeeping",
                                                "on_close_request", "exit_code", "on_exit"}));
}

}  // namespace
