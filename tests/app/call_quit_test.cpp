// Quitting while a call goes on: the call is ended and what was said so far is in its transcript
// once the program has gone; a call that ended just before the quit is not lost either.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_home.h"
#include "support/test_app.h"
#include "voice/call.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> transcripts(const fs::path& data) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(data / "calls", ec)) out.push_back(testing_support::read_file(e.path()));
    return out;
}

TEST(CallAtQuit, WhatWasSaidIsWrittenBeforeTheProgramEnds) {
    struct Case {
        const char* what;
        voice::CallState state;
        bool tick_first;  // the frame saw the end before the quit
    } cases[] = {
        {"live", voice::Live{}, false},
        {"wrapping up", voice::WrappingUp{}, false},
        {"ended, handed to the writer just before", voice::Ended{}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempHome home;
        testing_support::TestApp app;
        auto q = app.start();
        fs::create_directories(home.root() / "site");
        q->add_project((home.root() / "site").string());
        app::Tab& tab = q->projects[0].tabs[0];
        q->call = std::make_unique<voice::Call>(tab.id);
        q->call->shared->call.captions = {{"What next?", false, true}, {"Stop the build", true, true}};
        q->call->shared->call.state = c.state;
        const std::string heading = "# Call with " + tab.display_title() + " (site)\n\n";
        if (c.tick_first) q->tick();
        q->on_exit();
        EXPECT_EQ(transcripts(home.data()),
                  std::vector<std::string>{heading + "**Agent:** What next?\n\n**You:** Stop the build\n\n"});
    }
}

}  // namespace
