// The update windows in whole frames against a release site on loopback: the six-hour schedule on
// the manual clock, the offer's choices clicked, a download that is hidden and then fails, and
// "Install now" in a copy that cannot install.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <string_view>

#include "app/save_file.h"
#include "update_frames.h"

using namespace std::chrono_literals;
using update_test::UpdateFrames;

namespace {

// The box around what the window `owner` drew in `colour` in the last frame.
std::optional<ImVec4> drawn_in(const ImDrawData& data, std::string_view owner, ImU32 colour) {
    std::optional<ImVec4> box;
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        if (!list._OwnerName || std::string_view(list._OwnerName) != owner) continue;
        for (const ImDrawVert& v : list.VtxBuffer) {
            if (v.col != colour) continue;
            if (!box) box = ImVec4(v.pos.x, v.pos.y, v.pos.x, v.pos.y);
            box->x = std::min(box->x, v.pos.x);
            box->y = std::min(box->y, v.pos.y);
            box->z = std::max(box->z, v.pos.x);
            box->w = std::max(box->w, v.pos.y);
        }
    }
    return box;
}

}  // namespace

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

TEST_F(UpdateFrames, InstallNowInABuildFolderCopySaysWhyInTheWindow) {
    site.announce(site.publish("2.0", testing_support::app_entries("2.0")));
    app::Services services = app.services();
    services.updates = site.config("1.0", bundle, std::nullopt);
    services.updates->bundle = [] { return std::optional<std::filesystem::path>(); };  // a build folder
    q = app.start_with(services);
    ASSERT_TRUE(reaches<update::Available>());
    settle();
    const std::string why = "Updates install into Quillmesh.app; this copy runs from a build folder.";
    for (int press_count = 1; press_count <= 2; ++press_count) {  // pressed again, it says so again
        press("Install now");
        ASSERT_TRUE(reaches<update::Failed>()) << press_count;
        settle();
        EXPECT_EQ(std::get<update::Failed>(q->updater.get()).message, why);  // the Updates page's line too
        EXPECT_FALSE(q->notice) << press_count;  // the window says it, no notice on top of it
        auto install = button("Install now");
        ASSERT_TRUE(install) << press_count;
        EXPECT_TRUE(button("Later"));
        EXPECT_TRUE(button("Skip this version"));
        // The sentence in the window's warning colour, right above its buttons.
        auto sentence = drawn_in(*imgui.draw_data(), "update-available", q->theme().working.to_imgui());
        ASSERT_TRUE(sentence) << press_count;
        EXPECT_GT(sentence->z - sentence->x, 300) << press_count;  // the whole sentence, not a stray glyph
        EXPECT_LT(sentence->w, install->y0);
        EXPECT_GT(sentence->y, install->y0 - 40);
    }

    imgui.push(gui::Event::key_event(GLFW_KEY_ESCAPE, true, {}));
    imgui.push(gui::Event::key_event(GLFW_KEY_ESCAPE, false, {}));
    frames(2);
    EXPECT_FALSE(button("Install now"));
    EXPECT_EQ(q->updates.update_later, "2.0");
    EXPECT_FALSE(q->notice);
}
