// Start-up: what the main struct makes of the data folder it finds.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "app/save_file.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "update/version.h"

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;

namespace {

struct StartUp : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;

    fs::path state() const { return home.data() / "state.json"; }
    std::optional<app::SaveFile> saved() const { return app::read_state(read_file(state())); }
    std::vector<fs::path> aside_files() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(home.data()))
            if (e.path().filename().string().starts_with("state-unreadable-")) out.push_back(e.path());
        return out;
    }
};

std::string tab_json(int id) {
    return R"({"id":)" + std::to_string(id) + R"(,"title":"Claude )" + std::to_string(id) + R"(","kind":"Claude"})";
}

}  // namespace

TEST_F(StartUp, WithoutStateFileSavesTheDefaultsAtOnce) {
    auto q = app.start();
    EXPECT_TRUE(q->projects.empty());
    EXPECT_EQ(q->next_id, 1u);
    auto f = saved();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->settings.last_version, update::kRunningVersion);
    EXPECT_EQ(f->mac_id, q->mac_id);
    EXPECT_TRUE(aside_files().empty());
    EXPECT_FALSE(fs::exists(home.data() / "state.json.tmp"));
}

// Whatever cannot be used is moved aside unchanged before the first save replaces it.
TEST_F(StartUp, UnusableStateFileIsSetAsideUnchanged) {
    const std::string texts[] = {"{", "{\"mac_id\":\"\xff\xfe\"}", "{\"projects\":[{\"name\":1}]}", "{} trailing"};
    for (const auto& text : texts) {
        fs::remove_all(home.data());
        write_file(state(), text);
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

TEST_F(StartUp, StateFileThatCannotBeReadIsSetAside) {
    fs::create_directories(state() / "inside");  // reading a folder fails
    auto q = app.start();
    auto aside = aside_files();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(fs::exists(aside[0] / "inside"));
    EXPECT_TRUE(saved());
}

TEST_F(StartUp, StateFileWithoutReadPermissionIsSetAside) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    write_file(state(), R"({"projects":[]})");
    fs::permissions(state(), fs::perms::none);
    auto q = app.start();
    auto aside = aside_files();
    ASSERT_EQ(aside.size(), 1u);
    fs::permissions(aside[0], fs::perms::owner_read);
    EXPECT_EQ(read_file(aside[0]), R"({"projects":[]})");
}

TEST_F(StartUp, WhenSettingAsideFailsTheFileIsNeverReplaced) {
    write_file(state(), "{");
    // Every name the set-aside could take is already a folder.
    for (int i = 0; i < 100; ++i)
        fs::create_directories(home.data() / ("state-unreadable-" + std::to_string(app.clock.ms + i) + ".json") / "x");
    auto q = app.start();
    EXPECT_TRUE(q->saving_blocked());
    q->add_project("/work/a");
    q->save();
    EXPECT_EQ(read_file(state()), "{");
    EXPECT_FALSE(fs::exists(home.data() / "state.json.tmp"));
}

TEST_F(StartUp, IndexesAreBroughtWithinTheirListsAndIdsNeverRepeat) {
    write_file(state(), R"({"active":5,"next_id":3,"projects":[)"
                        R"({"name":"a","path":"/a","active_tab":9,"tabs":[)" +
                            tab_json(7) + "," + tab_json(12) + "," + tab_json(2) +
                            R"(]},{"name":"b","path":"/b","tabs":[]}]})");
    auto q = app.start();
    EXPECT_EQ(q->active, 0u);
    EXPECT_EQ(q->projects[0].active_tab, 2u);
    EXPECT_EQ(q->projects[1].active_tab, 0u);
    EXPECT_EQ(q->next_id, 13u);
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
        EXPECT_EQ(q->mac_id.size(), 36u) << c.saved;
        EXPECT_EQ(q->mac_id[14], '4') << q->mac_id;
        q->save();
        q->wait_for_saves();
        EXPECT_EQ(saved()->mac_id, q->mac_id);
    }
    // Without a random source the time in hexadecimal serves.
    auto services = app.services();
    services.new_uuid = [] { return std::optional<std::string>(); };
    app.clock.ms = 0x18c4b1a2f00;
    write_file(state(), "{}");
    EXPECT_EQ(app.start_with(services)->mac_id, "18c4b1a2f00");
}

TEST_F(StartUp, NewVersionTakesItsReleaseNotesOnce) {
    std::string running(update::kRunningVersion);
    write_file(home.data() / "whats-new.md", " " + running + " \n\n## New\n- Boards\n\n");
    auto q = app.start();
    ASSERT_TRUE(q->whats_new);
    EXPECT_EQ(q->whats_new->version, running);
    EXPECT_EQ(q->whats_new->notes, "## New\n- Boards");
    EXPECT_FALSE(fs::exists(home.data() / "whats-new.md"));

    // The same version again: no notes and no save at start.
    write_file(home.data() / "whats-new.md", running + "\nagain");
    std::string before = read_file(state());
    fs::remove(state());
    write_file(state(), before);
    auto again = app.start();
    EXPECT_FALSE(again->whats_new);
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
    EXPECT_EQ(std::distance(fs::directory_iterator(home.data()), fs::directory_iterator()), 1);

    app.start_with(services);
    EXPECT_EQ(workers_started, 1);
}

TEST_F(StartUp, RelativeDataFolderIsTakenFromTheWorkingFolder) {
    auto cwd = fs::current_path();
    fs::current_path(home.root());
    setenv("QUILLMESH_DATA_DIR", "rel/data", 1);
    app.start();
    fs::current_path(cwd);
    EXPECT_TRUE(fs::exists(home.root() / "rel" / "data" / "state.json"));
}
