// The housekeeping between frames draws only when what it found shows: a tab out of sight that
// starts or stops working changes its sidebar row; more output from it changes nothing.
#include <gtest/gtest.h>

#include <chrono>

#include "support/app_frames.h"

using namespace std::chrono_literals;

TEST(Housekeeping, OutputOutOfSightDrawsOnlyWhenTheSidebarChanges) {
    testing_support::AppFrames f(false);
    f.project_with({app::TabKind::Shell, app::TabKind::Shell});
    f.frames(2);
    gui::Repaint& repaint = *f.app.cc.repaint;
    // Whether a frame was asked for since the last one; takes it.
    auto asked = [&] {
        bool frame = repaint.next_frame() != gui::Repaint::Clock::time_point::max();
        repaint.frame_started();
        return frame;
    };
    asked();
    f.q->housekeeping();
    EXPECT_FALSE(asked());

    app::Tab& behind = f.q->projects.back().tabs[1];
    behind.terminal->set_last_output_ms(f.app.clock.ms);
    f.q->housekeeping();
    EXPECT_TRUE(asked()) << "the row turns to working";
    f.frames(1);
    asked();

    f.app.clock.advance(100ms);
    behind.terminal->set_last_output_ms(f.app.clock.ms);
    f.q->housekeeping();
    EXPECT_FALSE(asked()) << "still working";

    f.app.clock.advance(1801ms);
    f.q->housekeeping();
    EXPECT_TRUE(asked()) << "the row turns to ready";
}
