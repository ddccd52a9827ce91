// The housekeeping's signals: finished stretches of work, seen and unseen, muted projects.
#include <gtest/gtest.h>

#include <chrono>

#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/terminal.h"

using app::TabKind;
using namespace std::chrono_literals;

namespace {

// Captures what the app emits through the injected notify and play_sound services as plain string
// lists, so tests can compare them directly.
struct Signals {
    std::vector<std::string> notes, sounds;
};

struct Tick : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;
    Signals got;
    std::unique_ptr<app::Quillmesh> q;

    void SetUp() override {
        app::Services s = app.services();
        // Each notification is flattened to "title | body", and the numeric third argument is
        // dropped.
        s.notify = [this](const std::string& title, const std::string& body, std::uint64_t) {
            got.notes.push_back(title + " | " + body);
        };
        s.play_sound = [this](const std::string& name) { got.sounds.push_back(name); };
        q = app.start_with(s);
        app::Project p = app::Project::for_folder("/srv/web");
        for (std::uint64_t id : {1, 2}) {
            app::Tab t;
            t.id = id;
            // Tab 0 is titled "shown" and tab 1 "behind"; the tests expect tab 0 to count as in
            // sight and tab 1 as out of sight.
            t.title = id == 1 ? "shown" : "behind";
            t.custom_title = true;
            t.terminal = term::Terminal::demo("");
            p.tabs.push_back(std::move(t));
        }
        q->projects.push_back(std::move(p));
        q->set_frame(1);  // no ask check, limits or keep-awake on these frames
    }
    app::Tab& tab(int i) { return q->projects[0].tabs[i]; }

    // The tab prints for `work`, then goes quiet until it no longer counts as working; the user
    // last typed `input_ago` before that moment.
    void work(app::Tab& t, std::chrono::milliseconds work, std::uint64_t input_ago_ms = 60'000) {
        // Clears earlier signals and the notice, so each call's assertions see only this stretch
        // of work.
        got = {};
        q->notice.reset();
        t.terminal->set_last_output_ms(app.clock.ms);
        // This first tick, with fresh output, starts the stretch of work.
        q->tick();
        app.clock.advance(work);
        t.terminal->set_last_output_ms(app.clock.ms);
        q->tick();
        // Moving 1801 ms past the last output lets the final tick see the tab as no longer
        // working.
        app.clock.advance(1801ms);
        // The last input is set just before the ending tick. With the default 60 000 ms, the user
        // last typed a minute before the work stopped.
        t.last_input_ms = app.clock.ms - input_ago_ms;
        q->tick();
    }
    // Returns an empty string when no notice is set, so "no notice" can be checked by equality.
    std::string notice() const { return q->notice ? q->notice->text : ""; }
};

}  // namespace

TEST_F(Tick, FinishedOutOfSightIsNotifiedAndMarked) {
    work(tab(1), 10s);
    EXPECT_TRUE(tab(1).unseen_finish);
    EXPECT_EQ(got.notes, std::vector<std::string>{"Quillmesh \u00b7 web | behind is ready"});
    EXPECT_EQ(got.sounds, std::vector<std::string>{"Soft bell"});
    EXPECT_EQ(notice(), "\u2713 web \u00b7 behind finished");
}

TEST_F(Tick, FinishedInSightIsHeardButNotNotified) {
    work(tab(0), 10s);
    EXPECT_FALSE(tab(0).unseen_finish);
    EXPECT_TRUE(got.notes.empty());
    EXPECT_EQ(got.sounds, std::vector<std::string>{"Soft bell"});
    EXPECT_EQ(notice(), "\u2713 web \u00b7 shown finished");
}

TEST_F(Tick, RecentInputShortWorkMutedAndShellsStayQuiet) {
    // Input from 1 s earlier suppresses the sound and the notice, but the notification and the
    // unseen mark remain.
    work(tab(1), 10s, 1'000);  // the user typed a second before it stopped
    EXPECT_TRUE(tab(1).unseen_finish);
    EXPECT_EQ(got.notes.size(), 1u);
    EXPECT_TRUE(got.sounds.empty());
    EXPECT_EQ(notice(), "");

    // Clearing the mark makes the next check reflect only the new stretch.
    tab(1).unseen_finish = false;
    work(tab(1), 6s);  // with the 1.8 s tail: under 8 s of work
    EXPECT_FALSE(tab(1).unseen_finish);
    EXPECT_TRUE(got.notes.empty() && got.sounds.empty());

    // Muting silences the notification, the sound and the notice, yet the tab is still marked
    // unseen.
    q->projects[0].muted = true;
    work(tab(1), 10s);
    EXPECT_TRUE(tab(1).unseen_finish);
    EXPECT_TRUE(got.notes.empty() && got.sounds.empty());
    EXPECT_EQ(notice(), "");

    q->projects[0].muted = false;
    tab(1).unseen_finish = false;
    // A shell tab that works 20 s out of sight is marked unseen but emits no notification or
    // sound.
    tab(1).kind = TabKind::Shell;
    work(tab(1), 20s);
    EXPECT_TRUE(tab(1).unseen_finish);
    EXPECT_TRUE(got.notes.empty() && got.sounds.empty());
}

TEST_F(Tick, TwoFinishedInOneTickShareOneSoundAndOneNote) {
    for (int i : {0, 1}) tab(i).terminal->set_last_output_ms(app.clock.ms);
    q->tick();
    app.clock.advance(9s);
    for (int i : {0, 1}) tab(i).terminal->set_last_output_ms(app.clock.ms);
    // Both tabs work 9 s plus the 1.8 s tail, 10.8 s in all, so both finish on the same tick.
    app.clock.advance(1801ms);
    q->tick();
    // The pair shares one sound, and the single notice lists both tabs in tab order.
    EXPECT_EQ(got.sounds.size(), 1u);
    EXPECT_EQ(notice(), "\u2713 2 agents finished: web \u00b7 shown, web \u00b7 behind");
}
