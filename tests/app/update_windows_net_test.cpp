// The update windows in whole frames against a release site on loopback: the six-hour schedule on
// the manual clock, the offer's choices clicked, and a download that is hidden and then fails.
#include <GLFW/glfw3.h>

#include "app/save_file.h"
#include "update_frames.h"

using namespace std::chrono_literals;
using update_test::UpdateFrames;

TEST_F(UpdateFrames, ChecksAtStartThenEverySixHoursWhileSwitchedOn) {
    site.announce(site.publish("1.0", testing_support::app_entries("1.0")));
    start("1.0");
    frames(1);
    EXPECT_EQ(q->updates.last_update_check, app.clock.instant);
    ASSERT_TRUE(reaches<update::UpToDate>());

    const app::Instant first = app.clock.instant;
    app.clock.advance(6h);
    frames(3);
    EXPECT_EQ(q->updates.last_update_check, first);
    EXPECT_TRUE(std::holds_alternative<update::UpToDate>(q->updater.get()));
    app.clock.advance(1ms);
    frames(1);
    EXPECT_EQ(q->updates.last_update_check, app.clock.instant);
    ASSERT_TRUE(reaches<update::UpToDate>());

    // Off: no check and none recorded; on again: the next frame checks.
    q->settings.update_check = false;
    app.clock.advance(7h);
    frames(3);
    EXPECT_EQ(q->updates.last_update_check, first + 6h + 1ms);
    q->settings.update_check = true;
    frames(1);
    EXPECT_EQ(q->updates.last_update_check, app.clock.instant);
    ASSERT_TRUE(reaches<update::UpToDate>());
}

TEST_F(UpdateFrames, OfferPutOffSkippedAndRemembered) {
    start("1.0");
    q->settings.update_check = false;
    auto offer = [&](const std::string& version) {
        q->updater.set(update::Available{update::Release{version, "## New\n- Boards", "", "", "", 0}});
        settle();
    };
    offer("2.0");
    press("Later");
    EXPECT_EQ(q->updates.update_later, "2.0");
    EXPECT_FALSE(button("Install now"));

    offer("2.1");
    ASSERT_TRUE(button("Install now"));
    imgui.push(gui::Event::key_event(GLFW_KEY_ESCAPE, true, {}));
    imgui.push(gui::Event::key_event(GLFW_KEY_ESCAPE, false, {}));
    frames(2);
    EXPECT_EQ(q->updates.update_later, "2.1");
    EXPECT_FALSE(button("Install now"));

    offer("2.2");
    press("Skip this version");
    EXPECT_EQ(q->settings.skipped_version, "2.2");
    EXPECT_FALSE(button("Install now"));
    q->wait_for_saves();
    auto saved = app::read_state(testing_support::read_file(home.data() / "state.json"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->settings.skipped_version, "2.2");

    // The next run: a version put off comes back, the skipped one does not.
    q.reset();
    start("1.0");
    q->settings.update_check = false;
    offer("2.1");
    EXPECT_TRUE(button("Install now"));
    offer("2.2");
    EXPECT_FALSE(button("Install now"));
}

TEST_F(UpdateFrames, HiddenDownloadStaysOnThePageAndItsFailureIsTold) {
    start("1.0");
    q->settings.update_check = false;
    const update::Release release{"2.0", "", "", "", "", 0};
    q->updater.set(update::Downloading{release, 0.2f});
    settle();
    EXPECT_FALSE(button("Restart now"));
    press("Hide");
    EXPECT_FALSE(button("Hide"));
    ASSERT_TRUE(q->notice);
    EXPECT_EQ(q->notice->text, "The update keeps downloading. Settings, Updates shows how far it is.");

    q->settings_page = app::SettingsPage::Updates;
    q->settings_open = true;
    q->updater.set(update::Downloading{release, 0.6f});
    frames(2);
    EXPECT_FALSE(button("Hide"));  // hidden for the whole download

    q->updater.set(update::Failed{"The download failed. Try again later."});
    frames(1);
    ASSERT_TRUE(q->notice);
    EXPECT_EQ(q->notice->text, "The update stopped: The download failed. Try again later.");
}
