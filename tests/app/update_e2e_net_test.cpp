// A person's whole road through an update, against a release site on loopback: "Check now" on the
// Updates page, the offer, the verified download, "When I quit", the install at exit, and the
// release notes once at the next start. Then "Restart now" with an install that cannot happen.
#include <algorithm>

#include "app/save_file.h"
#include "update/bundle.h"
#include "update_frames.h"

namespace fs = std::filesystem;
using update_test::UpdateFrames;

namespace {

// The Updates page's control in the row of that label, where the last frame put it.
std::optional<gui::Rect> page_control(std::string_view row, std::string_view kind) {
    for (const app::PlacedControl& c : app::placed_controls())
        if (c.row == row && c.kind == kind) return c.rect;
    return std::nullopt;
}

}  // namespace

TEST_F(UpdateFrames, FromCheckNowToTheNotesOfTheNewVersion) {
    const update::Release release = site.publish("2.0", testing_support::app_entries("2.0"));
    site.announce(release);
    start("1.0");
    q->settings.update_check = false;  // the person asks

    q->settings_page = app::SettingsPage::Updates;
    q->settings_open = true;
    frames(2);
    auto check_now = page_control("Quillmesh 1.0", "button");
    ASSERT_TRUE(check_now);
    click(*check_now);
    ASSERT_TRUE(reaches<update::Available>());
    settle();
    press("Install now");
    ASSERT_TRUE(reaches<update::Ready>()) << update::state_line(q->updater.get()).text;
    settle();
    EXPECT_FALSE(q->updates.restart_when_ready);
    press("When I quit");
    ASSERT_TRUE(q->updates.staged_update);
    EXPECT_FALSE(q->updates.staged_update->relaunch);
    EXPECT_TRUE(std::holds_alternative<update::Idle>(q->updater.get()));
    ASSERT_TRUE(q->notice);
    EXPECT_EQ(q->notice->text, "The update installs when you quit Quillmesh.");
    frames(2);
    EXPECT_FALSE(button("Restart now"));
    // The page says what waits, and a check now would only disturb the staged files.
    EXPECT_EQ(update::read_manifest(bundle).version, "1.0");

    q->on_exit();
    q.reset();
    EXPECT_EQ(update::read_manifest(bundle).version, "2.0");
    EXPECT_FALSE(fs::exists(bundle.parent_path() / ".quillmesh-update"));

    start("2.0");
    ASSERT_TRUE(q->updates.whats_new);
    EXPECT_EQ(q->updates.whats_new->version, "2.0");
    EXPECT_EQ(q->updates.whats_new->notes, "## New\n- Boards");
    q->settings.update_check = false;
    settle();
    press("Got it");
    EXPECT_FALSE(q->updates.whats_new);
    EXPECT_FALSE(button("Got it"));
    q->wait_for_saves();
    auto saved = app::read_state(testing_support::read_file(home.data() / "state.json"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->settings.last_version, "2.0");

    // Once: the next start has no notes left.
    q.reset();
    start("2.0");
    EXPECT_FALSE(q->updates.whats_new);
}

TEST_F(UpdateFrames, RestartNowThatCannotInstallStartsTheOldVersionAndSaysWhy) {
    const update::Release release = site.publish("2.0", testing_support::app_entries("2.0"));
    site.announce(release);
    const fs::path marker = home.root() / "started-again";
    testing_support::write_file(bundle / "bin" / "quillmesh", "#!/bin/sh\ntouch '" + marker.string() + "'\n");
    fs::permissions(bundle / "bin" / "quillmesh", fs::perms::owner_all);
    start("1.0");
    ASSERT_TRUE(reaches<update::Available>());
    settle();
    press("Install now");
    ASSERT_TRUE(reaches<update::Ready>()) << update::state_line(q->updater.get()).text;
    settle();
    // The verified application goes missing before the program quits.
    fs::remove_all(std::get<update::Ready>(q->updater.get()).app_path);
    press("Restart now");
    EXPECT_TRUE(q->quit_confirmed);
    EXPECT_NE(std::find(app.window.commands.begin(), app.window.commands.end(), "close"), app.window.commands.end());
    ASSERT_TRUE(q->updates.staged_update);
    EXPECT_TRUE(q->updates.staged_update->relaunch);

    testing::internal::CaptureStderr();
    q->on_exit();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[update] install failed, keeping the current version: bad update folder\n");
    q.reset();
    EXPECT_EQ(update::read_manifest(bundle).version, "1.0");
    EXPECT_TRUE(testing_support::eventually([&] { return fs::exists(marker); }));

    start("1.0");
    const std::string sentence = "The update could not be installed (bad update folder). This is still Quillmesh 1.0.";
    ASSERT_TRUE(q->notice);
    EXPECT_EQ(q->notice->text, sentence);
    EXPECT_EQ(update::state_line(q->updater.get()).text, sentence);
    q.reset();
    start("1.0");
    EXPECT_FALSE(q->notice);
}
