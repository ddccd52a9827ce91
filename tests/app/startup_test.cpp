// Start-up: what the main struct makes of the data folder it finds.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <new>

#include "app/early_terminals.h"
#include "app/save_file.h"
#include "app/state_store.h"
#include "support/as_nobody.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "update/version.h"

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;

namespace {

// Fixture. gtest builds it anew for each test, so each test gets its own TempHome and TestApp.
// Every helper below looks only in home.data(), the folder the app reads at start.
struct StartUp : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;

    fs::path state() const { return home.data() / "state.json"; }
    // Parses state.json with the app's own reader. An empty optional means read_state would not
    // accept what is on disk, which is how tests tell a usable save from none.
    std::optional<app::SaveFile> saved() const { return app::read_state(read_file(state())); }
    // state.json's temporary files, whoever made them.
    std::vector<fs::path> temporary_files() const {
        std::vector<fs::path> out;
        // The match is by prefix only, so the bare "state.json.tmp" and suffixes that are not
        // numbers also count as temporary files here.
        for (const auto& e : fs::directory_iterator(home.data()))
            if (e.path().filename().string().starts_with("state.json.tmp")) out.push_back(e.path());
        return out;
    }
    std::vector<fs::path> aside_files() const {
        std::vector<fs::path> out;
        // The prefix catches a set-aside copy whatever its timestamp suffix. It also catches a
        // set-aside folder, as in StateFileThatCannotBeReadIsSetAside.
        for (const auto& e : fs::directory_iterator(home.data()))
            if (e.path().filename().string().starts_with("state-unreadable-")) out.push_back(e.path());
        return out;
    }
};

std::string tab_json(int id) {
    // tab_json(7) yields an object with id 7 and a title ending in " 7". Tests can then tell by
    // title which saved tab landed at which index.
    return R"({"id":)" + std::to_string(id) + R"(,"title":"Claude )" + std::to_string(id) + R"(","kind":"Claude"})";
}

}  // namespace

// A missing state.json still gives a save at start. It is stamped with the running version and the
// machine id the app holds, leaves no set-aside or temporary file, and reports no problem.
TEST_F(StartUp, WithoutStateFileSavesTheDefaultsAtOnce) {
    auto q = app.start();
    EXPECT_TRUE(q->projects.empty());
    EXPECT_EQ(q->next_id, 1u);
    auto f = saved();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->settings.last_version, update::kRunningVersion);
    EXPECT_EQ(f->mac_id, q->mac_id);
    EXPECT_TRUE(aside_files().empty());
    EXPECT_TRUE(temporary_files().empty());
    EXPECT_FALSE(q->state_problem);
}

// Whatever cannot be used is moved aside unchanged before the first save replaces it.
TEST_F(StartUp, UnusableStateFileIsSetAsideUnchanged) {
    // Each text is unusable a different way: an unclosed object, a bad machine id, a project name
    // of the wrong type, and text after the object.
    const std::string texts[] = {"{", "{\"mac_id\":\"\xff\xfe\"}", "{\"projects\":[{\"name\":1}]}", "{} trailing"};
    for (const auto& text : texts) {
        // Wiping the folder each round leaves exactly one set-aside per case, so the size check of
        // 1 holds.
        fs::remove_all(home.data());
        write_file(state(), text);
        // Bumping the clock gives each round a new set-aside name, state-unreadable-<ms>.json.
        // That name is checked against the clock value the start saw.
        app.clock.ms += 1;
        auto q = app.start();
        EXPECT_TRUE(q->projects.empty());
        auto aside = aside_files();
        ASSERT_EQ(aside.size(), 1u) << text;
        EXPECT_EQ(aside[0].filename(), "state-unreadable-" + std::to_string(app.clock.ms) + ".json");
        EXPECT_EQ(read_file(aside[0]), text);
        EXPECT_TRUE(saved()) << "the defaults replace it";
        EXPECT_FALSE(q->saving_blocked());
    }
}

// Each kind of damage is told on the first frame, with the kept copy, which is as private as
// state.json whatever mode the damaged file had.
TEST_F(StartUp, DamagedStateFilesAreToldWithTheirKeptCopy) {
    const std::string unknown_kind =
        R"({"projects":[{"name":"a","path":"/a","tabs":[{"id":1,"title":"T","kind":"Robot"}]}]})";
    const std::string from_newer =
        R"({"settings":{"last_version":"9.1.0"},"projects":[{"name":"a","path":"/a","tabs":[{"id":1,"title":"T","kind":"Robot"}]}]})";
    struct Case {
        std::string what, text;
        std::string problem;
    } cases[] = {
        {"truncated", R"({"projects":[{"name":"a","pa)", "the file is damaged"},
        {"unknown tab kind", unknown_kind, "the file is damaged or comes from another version of Quillmesh"},
        {"future version", from_newer, "it was written by Quillmesh 9.1.0, which is newer than this one"},
    };
    for (const Case& c : cases) {
        fs::remove_all(home.data());
        write_file(state(), c.text);
        // The damaged file is made 644 so the test can show that the kept copy ends at 600 rather
        // than keeping the original mode.
        fs::permissions(state(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                     fs::perms::others_read);
        app.clock.ms += 1;
        auto q = app.start();
        auto aside = aside_files();
        ASSERT_EQ(aside.size(), 1u) << c.what;
        EXPECT_EQ(read_file(aside[0]), c.text) << c.what;
        // Masking with perms::all compares only the rwx bits of owner, group and others.
        EXPECT_EQ(fs::status(aside[0]).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << c.what;
        ASSERT_TRUE(q->state_problem) << c.what;
        // The message embeds the case's reason and the full path of the kept copy.
        EXPECT_EQ(q->state_problem->text, "Quillmesh couldn't use its saved state (" + c.problem +
                                              "), so it started with an empty one. The old file is kept, unchanged, "
                                              "as " + aside[0].string() + ".");
        EXPECT_EQ(q->state_problem->file, aside[0]);
        EXPECT_TRUE(saved()) << "the defaults replace it";
    }
    // A good file, or none, is nothing to tell.
    fs::remove_all(home.data());
    // After remove_all the first start finds no file. The second finds the one the first start
    // saved. Neither has a problem to report.
    EXPECT_FALSE(app.start()->state_problem);
    EXPECT_FALSE(app.start()->state_problem);
}

// Mode 000 stops an ordinary user from reading (root reads anything): the check runs as one.
TEST_F(StartUp, StateFileWithoutPermissionsIsToldAndKeptReadable) {
    write_file(state(), R"({"projects":[]})");
    fs::permissions(state(), fs::perms::none);
    struct Seen {
        bool may_save = false;
        char problem[200] = {};
        char kept_mode[8] = {};
    };
    auto check = [&](Seen& seen) {
        // load_state is called directly with 42 as the timestamp, so the set-aside name is known
        // in advance: state-unreadable-42.json.
        app::LoadedState loaded = app::load_state(home.data(), 42);
        seen.may_save = loaded.may_save;
        std::snprintf(seen.problem, sizeof seen.problem, "%s", loaded.problem.c_str());
        struct stat st {};
        if (loaded.set_aside && ::stat(loaded.set_aside->c_str(), &st) == 0)
            std::snprintf(seen.kept_mode, sizeof seen.kept_mode, "%o", unsigned(st.st_mode & 07777));
    };
    Seen seen;
    if (geteuid() != 0) {
        check(seen);
    } else {
        // As "nobody", owning the data folder.
        for (fs::path p = home.data(); p != home.root().parent_path(); p = p.parent_path()) ::chmod(p.c_str(), 0755);
        ASSERT_EQ(::chown(home.data().c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(state().c_str(), 65534, 65534), 0);
        ASSERT_TRUE(testing_support::as_nobody(seen, check));
    }
    // may_save stays true: once the unreadable file is moved aside, saving the defaults cannot
    // overwrite it.
    EXPECT_TRUE(seen.may_save);
    EXPECT_STREQ(seen.problem, "the file can't be read: Permission denied");
    EXPECT_STREQ(seen.kept_mode, "600");
    ASSERT_EQ(aside_files().size(), 1u);
    EXPECT_EQ(aside_files()[0].filename(), "state-unreadable-42.json");
    EXPECT_EQ(read_file(aside_files()[0]), R"({"projects":[]})");
}

TEST_F(StartUp, StateFileThatCannotBeReadIsSetAside) {
    // state.json is made a directory, so reading it fails. The whole directory is renamed aside
    // with its content, which the check on "inside" confirms.
    fs::create_directories(state() / "inside");  // reading a folder fails
    auto q = app.start();
    auto aside = aside_files();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(fs::exists(aside[0] / "inside"));
    EXPECT_TRUE(saved());
}

// Nothing that is not a plain file is read (a pipe would wait for a writer for ever, a device
// never ends) and no file over the cap: each is unusable, said and kept aside, and the shells
// started early find nothing to start either.
TEST_F(StartUp, StateFilesThatAreNotPlainFilesAreNeverRead) {
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string problem;
    } cases[] = {
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(state().c_str(), 0600), 0); }, "it is not a plain file"},
        {"a link to a device", [&] { fs::create_symlink("/dev/zero", state()); }, "it is not a plain file"},
        {"over the cap",
         [&] {
             write_file(state(), "{");
             // Writing "{" and then growing the file to cap + 1 bytes means size alone trips the
             // cap, whatever the content.
             fs::resize_file(state(), app::kStateFileCap + 1);
         },
         "the file is larger than 16 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home.data());
        fs::create_directories(home.data());
        c.make();
        // The early terminal start looks at the same state.json and must find no terminals in any
        // of these cases.
        EXPECT_EQ(app::EarlyTerminals::start(home.data(), 1440, 900)->count(), 0u);
        app.clock.ms += 1;
        auto q = app.start();
        ASSERT_TRUE(q->state_problem);
        // Only the reason part is matched, because the rest of the text carries the set-aside
        // path.
        EXPECT_NE(q->state_problem->text.find("(" + c.problem + "), so it started with an empty one"),
                  std::string::npos)
            << q->state_problem->text;
        ASSERT_EQ(aside_files().size(), 1u);
        EXPECT_TRUE(saved()) << "the defaults replace it";
    }
    // At the cap it is still read.
    fs::remove_all(home.data());
    // {"projects":[]} is 15 characters, so padding it with kStateFileCap − 15 spaces makes a file
    // of exactly kStateFileCap bytes, which must still be read.
    write_file(state(), R"({"projects":[]})" + std::string(app::kStateFileCap - 15, ' '));
    EXPECT_FALSE(app.start()->state_problem);
}

// What the next start would refuse is never written: the last state it can read stays.
TEST_F(StartUp, AStateOverTheCapIsNotWritten) {
    write_file(state(), R"({"projects":[]})");
    std::string why;
    // A payload of cap + 1 bytes is refused before anything is written. The reason comes back
    // through why, the old file is untouched and no temporary file remains.
    EXPECT_FALSE(app::store_state(home.data(), std::string(app::kStateFileCap + 1, ' '), &why));
    EXPECT_EQ(why, "the state has grown past 16 MB");
    EXPECT_EQ(read_file(state()), R"({"projects":[]})");
    EXPECT_TRUE(temporary_files().empty());
}

// Writers killed while they wrote leave their temporary files; the next start removes those
// whose process is gone, and only those.
TEST_F(StartUp, TemporaryFilesOfGoneWritersAreRemoved) {
    // The forked child exits at once and is reaped, so its pid names a process that is gone.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    // The test's parent process is still running, so its pid stands for a live writer.
    const pid_t alive = getppid();
    auto tmp = [&](const std::string& end) { return home.data() / ("state.json.tmp." + end); };
    // The suffixes are a gone pid, a live pid, a non-number and nothing. Only the gone pid's file
    // may be removed; the bare .tmp name must also stay.
    for (const std::string& end : {std::to_string(gone), std::to_string(alive), std::string("12ab"), std::string("")})
        write_file(tmp(end), "{");
    write_file(home.data() / "state.json.tmp", "{");
    auto q = app.start();
    EXPECT_FALSE(fs::exists(tmp(std::to_string(gone))));
    EXPECT_TRUE(fs::exists(tmp(std::to_string(alive))));
    EXPECT_TRUE(fs::exists(tmp("12ab")));
    EXPECT_TRUE(fs::exists(tmp("")));
    EXPECT_TRUE(fs::exists(home.data() / "state.json.tmp"));
}

TEST_F(StartUp, WhenSettingAsideFailsTheFileIsNeverReplaced) {
    write_file(state(), "{");
    // Every name the set-aside could take is already a folder.
    for (int i = 0; i < 100; ++i)
        fs::create_directories(home.data() / ("state-unreadable-" + std::to_string(app.clock.ms + i) + ".json") / "x");
    auto q = app.start();
    EXPECT_TRUE(q->saving_blocked());
    // Said, not silent: the file stays and nothing is saved in this run.
    ASSERT_TRUE(q->state_problem);
    EXPECT_EQ(q->state_problem->text,
              "Quillmesh couldn't use its saved state (the file is damaged) and couldn't move it aside, so it leaves " +
                  state().string() +
                  " as it is and saves nothing in this run. Move or repair that file, then start Quillmesh again.");
    EXPECT_EQ(q->state_problem->file, state());
    q->add_project("/work/a");
    q->save();
    q->wait_for_saves();
    // Even after a project is added and saved, state.json still holds "{" and no temporary file
    // appears: saving_blocked keeps every save from touching the folder.
    EXPECT_EQ(read_file(state()), "{");
    EXPECT_TRUE(temporary_files().empty());
}

TEST_F(StartUp, IndexesAreBroughtWithinTheirListsAndIdsNeverRepeat) {
    // active 5 with two projects ends as 0. active_tab 9 with three tabs ends as 2. Project b has
    // no tabs, so its active_tab is 0. next_id 3 rises to 13, one past the largest tab id, 12.
    write_file(state(), R"({"active":5,"next_id":3,"projects":[)"
                        R"({"name":"a","path":"/a","active_tab":9,"tabs":[)" +
                            tab_json(7) + "," + tab_json(12) + "," + tab_json(2) +
                            R"(]},{"name":"b","path":"/b","tabs":[]}]})");
    auto q = app.start();
    EXPECT_EQ(q->active, 0u);
    EXPECT_EQ(q->projects[0].active_tab, 2u);
    EXPECT_EQ(q->projects[1].active_tab, 0u);
    EXPECT_EQ(q->next_id, 13u);
    // Tabs keep their file order: index 1 is still the tab with id 12.
    EXPECT_EQ(q->projects[0].tabs[1].title, "Claude 12");
}

TEST_F(StartUp, MachineIdIsKeptOnlyInTheFormsTheProgramMakes) {
    struct Case {
        std::string saved;
        bool kept;
    } cases[] = {
        {"", false},           {"../../.ssh/id", false}, {"a b", false}, {"3F1C9A2E-8D4B-4C7A-9E1F-2B3C4D5E6F70", true},
        {"18c4b1a2f00", true},
    };
    for (const auto& c : cases) {
        write_file(state(), R"({"mac_id":")" + c.saved + R"(","settings":{"last_version":")" +
                                std::string(update::kRunningVersion) + "\"}}");
        auto q = app.start();
        if (c.kept) {
            EXPECT_EQ(q->mac_id, c.saved);
            continue;
        }
        // The replacement is 36 characters long with '4' at index 14, which is the version digit
        // of a version-4 UUID in 8-4-4-4-12 form.
        EXPECT_EQ(q->mac_id.size(), 36u) << c.saved;
        EXPECT_EQ(q->mac_id[14], '4') << q->mac_id;
        q->save();
        q->wait_for_saves();
        // The new id is what gets saved, so later starts keep it.
        EXPECT_EQ(saved()->mac_id, q->mac_id);
    }
    // Without a random source the time in hexadecimal serves.
    auto services = app.services();
    // With new_uuid returning nothing, the id falls back to the clock. Setting ms to a hex literal
    // makes the expected id that same hex text.
    services.new_uuid = [] { return std::optional<std::string>(); };
    app.clock.ms = 0x18c4b1a2f00;
    write_file(state(), "{}");
    EXPECT_EQ(app.start_with(services)->mac_id, "18c4b1a2f00");
}

TEST_F(StartUp, NewVersionTakesItsReleaseNotesOnce) {
    std::string running(update::kRunningVersion);
    // Spaces around the version line and trailing blank lines are trimmed away from the version
    // and the notes.
    write_file(home.data() / "whats-new.md", " " + running + " \n\n## New\n- Boards\n\n");
    auto q = app.start();
    ASSERT_TRUE(q->updates.whats_new);
    EXPECT_EQ(q->updates.whats_new->version, running);
    EXPECT_EQ(q->updates.whats_new->notes, "## New\n- Boards");
    EXPECT_FALSE(fs::exists(home.data() / "whats-new.md"));

    // The same version again: no notes and no save at start.
    write_file(home.data() / "whats-new.md", running + "\nagain");
    std::string before = read_file(state());
    fs::remove(state());
    write_file(state(), before);
    auto again = app.start();
    EXPECT_FALSE(again->updates.whats_new);
    // The notes file stays because the saved last_version already equals the running version.
    EXPECT_TRUE(fs::exists(home.data() / "whats-new.md"));
}

TEST_F(StartUp, ScreenshotModeLeavesTheDataFolderAlone) {
    write_file(state(), R"({"icloud_sync":true,"projects":[{"name":"a","path":"/a","tabs":[]}]})");
    int workers_started = 0;
    auto services = app.services();
    services.start_workers = [&] {
        ++workers_started;
        return std::make_unique<workers::Server>();
    };
    // A screenshot path selects the demo scene: sync off, no workers. Tab changes, saves and exit
    // write nothing to the data folder.
    auto q = app.start_with(services, "/tmp/never-written.png");
    ASSERT_EQ(q->projects.size(), 3u);  // the demo scene, not the saved project
    EXPECT_EQ(q->projects[0].name, "my-website");
    EXPECT_FALSE(q->icloud_sync);
    EXPECT_FALSE(q->workers);
    q->new_tab(app::TabKind::Claude);
    q->save();
    q->on_exit();
    EXPECT_EQ(workers_started, 0);
    EXPECT_EQ(read_file(state()), R"({"icloud_sync":true,"projects":[{"name":"a","path":"/a","tabs":[]}]})");
    // Only state.json remains in the data folder, unchanged.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.data()), fs::directory_iterator()), 1);

    // Without a screenshot path, the same services start the workers once.
    app.start_with(services);
    EXPECT_EQ(workers_started, 1);
}

TEST_F(StartUp, RelativeDataFolderIsTakenFromTheWorkingFolder) {
    auto cwd = fs::current_path();
    fs::current_path(home.root());
    setenv("QUILLMESH_DATA_DIR", "rel/data", 1);
    // A relative data folder is resolved against the working folder at start, so the working
    // folder is restored only after start returns.
    app.start();
    fs::current_path(cwd);
    EXPECT_TRUE(fs::exists(home.root() / "rel" / "data" / "state.json"));
}

// With sync on, the other computers hear of this one at start, not only after the first save.
TEST_F(StartUp, SyncOnPublishesThisComputersRecordAtStart) {
    for (bool on : {true, false}) {
        write_file(state(), std::string(R"({"icloud_sync":)") + (on ? "true" : "false") +
                                R"(,"mac_id":"18c4b1a2f00","settings":{"sync_folder":"/srv/sync","last_version":")" +
                                std::string(update::kRunningVersion) + "\"}}");
        auto q = app.start();
        // A pending record exists only when icloud_sync is true, and it carries the saved mac_id.
        auto pending = q->cloud_sync.pending();
        ASSERT_EQ(pending.has_value(), on);
        if (on) {
            EXPECT_EQ(pending->mac_id, "18c4b1a2f00");
        }
    }
}
