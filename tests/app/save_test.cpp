// Saving: what lands in state.json and when, and that a crash never leaves it unreadable.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>

#include "app/save_file.h"
#include "app/state_store.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "utf8_text/utf8_text.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::read_file;

namespace {

// Each test gets a fresh temporary home and a test app started inside it, so every save lands in
// that home's data folder.
struct Saving : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;

    fs::path state() const { return home.data() / "state.json"; }
    // Parses state.json. A file that does not parse fails the current test but still returns a
    // default SaveFile, so the comparisons after it run and report too.
    app::SaveFile saved() const {
        auto f = app::read_state(read_file(state()));
        EXPECT_TRUE(f);
        return f.value_or(app::SaveFile{});
    }
};

}  // namespace

TEST_F(Saving, WritesTheWholeStatePrivately) {
    auto q = app.start();
    q->add_project("/home/ada/site");
    q->projects[0].board.zoom = 1.25f;
    q->hide_sidebar = true;
    // Saving is asynchronous: the file is read only after wait_for_saves() has let every pending
    // save finish.
    q->save();
    q->wait_for_saves();
    // The parsed file must equal the in-memory snapshot field for field, so nothing in the
    // snapshot is lost on the way to disk.
    EXPECT_EQ(saved(), q->snapshot());
    // Masking with perms::all drops the file-type bits. What is left must be exactly owner read
    // and write, with nothing for group or others.
    EXPECT_EQ(fs::status(state()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // No file named state.json plus the temporary suffix is left behind after a successful save.
    EXPECT_FALSE(fs::exists(home.data() / ("state.json" + app::state_tmp_suffix())));
}

TEST_F(Saving, SharedSettingsChangeIsTimedAndReachesTheFileNextSave) {
    auto q = app.start();
    const std::uint64_t before = q->settings_ms;
    // keep_awake is not a shared setting, so changing it and saving must leave settings_ms at its
    // starting value.
    q->settings.keep_awake = false;  // not shared
    app.clock.advance(5s);
    q->save();
    EXPECT_EQ(q->settings_ms, before);

    // notify is shared: the next save stamps settings_ms with the clock, now 10 s after start.
    q->settings.notify = false;
    app.clock.advance(5s);
    q->save();
    q->wait_for_saves();
    EXPECT_EQ(q->settings_ms, app.clock.ms);
    // The save that picks up the change already writes notify=false, but with the old stamp. The
    // new stamp reaches the file only on the following save.
    EXPECT_EQ(saved().settings_ms, before);
    EXPECT_FALSE(saved().settings.notify);

    q->save();
    q->wait_for_saves();
    EXPECT_EQ(saved().settings_ms, app.clock.ms);
}

TEST_F(Saving, PeriodicSaveEveryTwentySeconds) {
    auto q = app.start();
    const auto started = q->last_save;
    // 19 999 ms is one short of the 20 000 ms period, so save_when_due() must not save. One more
    // millisecond reaches the period exactly, and last_save moves to the current instant.
    app.clock.advance(19'999ms);
    q->save_when_due();
    EXPECT_EQ(q->last_save, started);
    app.clock.advance(1ms);
    q->save_when_due();
    EXPECT_EQ(q->last_save, app.clock.instant);
}

// Left alone, the program saves every 20 s: the state already on disk is not written again, and
// that still counts as the save. A file removed or changed behind its back is written again.
TEST_F(Saving, TheStateOnDiskIsNotWrittenAgain) {
    auto q = app.start();
    q->add_project("/a");
    q->wait_for_saves();
    const std::string written = read_file(state());
    // Returns inode 0 when stat fails. An inode that stays the same is taken as proof that no new
    // file replaced state.json.
    auto inode = [&] {
        struct stat st {};
        return ::stat(state().c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t first = inode();
    ASSERT_NE(first, ino_t(0));
    app.clock.advance(20s);
    q->save_when_due();
    q->wait_for_saves();
    // The due save wrote nothing, yet last_save still moved to now: skipping an unchanged state
    // counts as the save.
    EXPECT_EQ(inode(), first);
    EXPECT_EQ(q->last_save, app.clock.instant);

    // Each case disturbs the file from outside the program. The next save must then restore
    // exactly the bytes written before.
    struct Case {
        const char* what;
        std::function<void()> behind_our_back;
    };
    const Case cases[] = {
        {"removed", [&] { fs::remove(state()); }},
        {"changed in place", [&] { std::ofstream(state(), std::ios::trunc) << "{}"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.behind_our_back();
        q->save();
        q->wait_for_saves();
        // Both a missing file and one truncated to "{}" get rewritten. Skipping depends on what is
        // on disk, not only on what was last written.
        EXPECT_EQ(read_file(state()), written);
    }

    // A real change afterwards is still written and matches the snapshot.
    q->add_project("/b");
    q->wait_for_saves();
    EXPECT_EQ(saved(), q->snapshot());
}

TEST_F(Saving, FailedWriteKeepsThePreviousFile) {
    auto q = app.start();
    q->add_project("/a");
    q->wait_for_saves();
    const std::string before = read_file(state());
    // This process's temporary name cannot be opened.
    fs::create_directory(home.data() / ("state.json" + app::state_tmp_suffix()));
    q->add_project("/b");
    q->wait_for_saves();
    EXPECT_EQ(read_file(state()), before);
    // Even the failed save sets last_save to now, so save_when_due() waits a full period before
    // trying again.
    EXPECT_EQ(q->last_save, app.clock.instant);
}

TEST_F(Saving, PublishesThisMachinesRecordWhenSyncIsOn) {
    auto q = app.start();
    q->add_project("/a");
    q->add_project("/b");
    q->add_project("/c");
    // Closing the second project keeps it in projects. Index 2 is still "/c", and the record still
    // lists all three, "/b" included.
    q->close_project(1);
    q->projects[2].pinned = true;
    q->projects[2].color = 4;
    // While sync is off, saving queues nothing. Turning sync on and saving queues one record, not
    // a forced one.
    EXPECT_FALSE(q->cloud_sync.pending());
    q->icloud_sync = true;
    q->save();
    auto record = q->cloud_sync.pending();
    ASSERT_TRUE(record);
    EXPECT_FALSE(q->cloud_sync.forced());
    EXPECT_EQ(record->mac_id, q->mac_id);
    EXPECT_FALSE(record->mac_name.empty());
    EXPECT_EQ(record->saved_ms, app.clock.ms);
    ASSERT_EQ(record->projects.size(), 3u);
    EXPECT_EQ(record->projects[1].path, "/b");
    // The third entry is built from "/c": the name "c", the path, an empty optional, pinned, color
    // 4 and a final false.
    EXPECT_EQ(record->projects[2], (cloud_sync::SharedProject{"c", "/c", std::nullopt, true, 4, false}));
    EXPECT_EQ(record->settings, q->shared_settings());
}

// A process saving over and over is killed at random moments: state.json always reads, and holds
// the last state the process knew was written or the one it was writing.
TEST_F(Saving, KilledWhileSavingLeavesAReadableFile) {
    // The fixed seed 7 makes the kill delays the same on every run.
    std::mt19937 rng(7);
    // Starts from a valid default file, so that before its first save, round 0 finds a known
    // earlier state.
    testing_support::write_file(state(), app::write_state(app::SaveFile{}));
    std::string last_on_disk;  // the default claude_args
    for (int round = 0; round < 25; ++round) {
        // The child sends each k through this pipe only after that save has finished.
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(report[0]);
            testing_support::TestApp child_app;
            auto q = child_app.start();
            // Each pass writes "round.k" into claude_args and k % 7 projects, so consecutive files
            // differ in content and size. Example: k=9 gives 2 projects.
            for (std::uint64_t k = 1;; ++k) {
                q->settings.claude_args = std::to_string(round) + "." + std::to_string(k);
                q->projects.resize(k % 7);
                q->save();
                q->wait_for_saves();
                if (write(report[1], &k, sizeof k) != sizeof k) _exit(1);
            }
        }
        close(report[1]);
        // Waits a random 1 to 30 ms, then sends SIGKILL, so the child gets no chance to run
        // handlers or finish a write.
        usleep(std::uniform_int_distribution<useconds_t>(1000, 30000)(rng));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        std::uint64_t k = 0, got = 0;
        while (read(report[0], &got, sizeof got) == sizeof got) k = got;
        close(report[0]);

        auto text = read_file(state());
        auto f = app::read_state(text);
        ASSERT_TRUE(f) << "round " << round << ": " << text.size() << " bytes";
        const std::string& on_disk = f->settings.claude_args;
        auto value = [&](std::uint64_t n) { return std::to_string(round) + "." + std::to_string(n); };
        // With no finished save, the file holds the previous round's value or the child's first.
        // After k finished saves, it holds value(k) or value(k+1). Example: round 2 with k=3
        // accepts "2.3" or "2.4".
        if (k == 0)
            EXPECT_TRUE(on_disk == last_on_disk || on_disk == value(1)) << on_disk;
        else
            EXPECT_TRUE(on_disk == value(k) || on_disk == value(k + 1)) << on_disk << " after " << k;
        last_on_disk = on_disk;
    }
    for (const auto& e : fs::directory_iterator(home.data()))
        EXPECT_FALSE(e.path().filename().string().starts_with("state-unreadable-")) << e.path();
}

// A hand-edited state.json with a 10 MB limit message: the tab keeps no more of it than a message
// takes, cut on a character's edge, and no save writes more of it back, whatever the tab holds.
TEST_F(Saving, AKeptLimitMessageIsNoLongerThanAMessage) {
    app::SaveFile file;
    app::ProjectSave project;
    project.name = "site";
    project.path = (home.root() / "site").string();
    app::TabSave tab;
    tab.id = 1;
    tab.title = "Claude";
    tab.limit_waiting = true;
    // A placeholder that is replaced in the written text, so everything else in the file stays
    // exactly as write_state produced it.
    tab.limit_shown = "@limit@";
    project.tabs.push_back(tab);
    project.active_tab = 1;
    file.projects.push_back(project);
    file.next_id = 2;
    std::string huge = "you've hit your limit \u00b7 resets 3pm";  // an odd number of bytes
    while (huge.size() < (10u << 20)) huge += "\u00e9";
    std::string text = app::write_state(file);
    // 7 is the length of "@limit@".
    text.replace(text.find("@limit@"), 7, huge);
    std::ofstream(state()) << text;

    auto q = app.start();
    ASSERT_EQ(q->projects.size(), 1u);
    const std::string kept = q->projects[0].tabs[0].limit_shown;
    // Loading keeps between cap−3 and cap bytes. The cut steps back at most the length of one
    // UTF-8 character, the kept text is a prefix of the message, and it is valid UTF-8 as it
    // stands.
    EXPECT_LE(kept.size(), app::kLimitShownCap);
    EXPECT_GT(kept.size(), app::kLimitShownCap - 4);
    EXPECT_TRUE(huge.starts_with(kept));
    EXPECT_EQ(utf8_text::to_valid(kept), kept);

    // Putting the whole message back into the tab must not reach disk. The save writes only the
    // kept text, so the file stays under 64 KiB.
    q->projects[0].tabs[0].limit_shown = huge;
    q->save();
    q->wait_for_saves();
    EXPECT_LT(fs::file_size(state()), 64u << 10);
    EXPECT_EQ(saved().projects.at(0).tabs.at(0).limit_shown, kept);
}
