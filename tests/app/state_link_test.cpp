// A state.json that is a symbolic link (to a dotfiles folder, say): read and saved through the
// link, which stays; a link that cannot be written through is said, never replaced.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "app/save_file.h"
#include "app/state_store.h"
#include "app/state_writer.h"
#include "support/as_nobody.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "update/version.h"

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;

namespace {

struct StateLink : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;
    const fs::path dot = home.root() / "dotfiles";

    StateLink() { fs::create_directories(dot); }
    fs::path state() const { return home.data() / "state.json"; }
    void empty_folders() const {
        for (const fs::path& dir : {home.data(), dot}) {
            fs::remove_all(dir);
            fs::create_directories(dir);
        }
    }
    // Names of the temporary files left in a folder.
    static std::vector<std::string> temporaries(const fs::path& dir) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".tmp") != std::string::npos) out.push_back(e.path().filename());
        return out;
    }
};

const std::string kDotState = R"({"projects":[{"name":"dot","path":"/srv/dot","tabs":[]}]})";

pid_t gone_pid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

}  // namespace

TEST_F(StateLink, ReadAndSavedThroughTheLinkWhichStays) {
    struct Case {
        const char* what;
        std::function<void()> make;
        fs::path file;       // where the state lives
        bool holds_project;  // the file was there before the start
    } cases[] = {
        {"a relative link",
         [&] {
             write_file(dot / "state.json", kDotState);
             fs::create_symlink("../dotfiles/state.json", state());
         },
         dot / "state.json", true},
        {"an absolute link",
         [&] {
             write_file(dot / "quillmesh.json", kDotState);
             fs::create_symlink(dot / "quillmesh.json", state());
         },
         dot / "quillmesh.json", true},
        {"a link to a link",
         [&] {
             write_file(dot / "machines" / "this.json", kDotState);
             fs::create_symlink("machines/this.json", dot / "current.json");
             fs::create_symlink(dot / "current.json", state());
         },
         dot / "machines" / "this.json", true},
        {"a dangling link", [&] { fs::create_symlink(dot / "fresh.json", state()); }, dot / "fresh.json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        empty_folders();
        c.make();
        const fs::path link_text = fs::read_symlink(state());
        auto q = app.start();  // a first start of this version saves at once
        EXPECT_FALSE(q->state_problem);
        ASSERT_EQ(q->projects.size(), c.holds_project ? 1u : 0u);
        q->new_tab(app::TabKind::Shell);  // a change, saved
        q->wait_for_saves();
        q->save_when_due();
        EXPECT_FALSE(q->notice) << q->notice->text;

        ASSERT_TRUE(fs::is_symlink(state()));
        EXPECT_EQ(fs::read_symlink(state()), link_text);
        auto saved = app::read_state(read_file(c.file));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->settings.last_version, update::kRunningVersion);
        EXPECT_EQ(saved->projects.size(), c.holds_project ? 1u : 0u);
        EXPECT_EQ(fs::status(c.file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_TRUE(temporaries(home.data()).empty());
        EXPECT_TRUE(temporaries(c.file.parent_path()).empty());
        // The next start reads what was saved.
        EXPECT_EQ(app.start()->projects.size(), saved->projects.size());
    }
}

// Nothing falls back to replacing the link: the save fails, says why once per reason, and the
// link and whatever it leads to stay as they were.
TEST_F(StateLink, ALinkThatCannotBeWrittenThroughIsSaidAndStays) {
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string why;
    } cases[] = {
        {"into a folder that is missing", [&] { fs::create_symlink(dot / "gone" / "state.json", state()); },
         state().string() + " links to " + (dot / "gone" / "state.json").string() + ", whose folder is missing"},
        {"to a folder",
         [&] {
             fs::create_directories(dot / "a-folder");
             fs::create_symlink(dot / "a-folder", state());
         },
         state().string() + " links to " + (dot / "a-folder").string() + ", which is not a plain file"},
        {"in a loop",
         [&] {
             fs::create_symlink(dot / "b.json", state());
             fs::create_symlink(state(), dot / "b.json");
         },
         state().string() + " is a link that can't be followed (Too many levels of symbolic links)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        empty_folders();
        c.make();
        const fs::path link_text = fs::read_symlink(state());

        std::string why;
        EXPECT_FALSE(app::store_state(home.data(), "{}", &why));
        EXPECT_EQ(why, c.why);
        EXPECT_FALSE(fs::exists(dot / "gone"));

        // In the program: the notice comes once, after the save that failed.
        app::StateWriter writer(home.data());
        testing::internal::CaptureStderr();
        for (int i = 0; i < 2; ++i) {
            writer.write({});
            writer.flush();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[state] not saved: " + c.why + "\n");
        EXPECT_EQ(writer.take_failure(), c.why);
        EXPECT_EQ(writer.take_failure(), std::nullopt);

        EXPECT_EQ(fs::read_symlink(state()), link_text);
        EXPECT_TRUE(temporaries(home.data()).empty());
    }
}

// The window says it: the first start saves at once, fails, and the next frame shows why.
TEST_F(StateLink, TheWindowSaysTheSetupIsNotSaved) {
    fs::create_symlink(dot / "gone" / "state.json", state());
    auto q = app.start();
    q->save_when_due();
    ASSERT_TRUE(q->notice);
    EXPECT_EQ(q->notice->text, "Quillmesh couldn't save your setup: " + state().string() + " links to " +
                                   (dot / "gone" / "state.json").string() + ", whose folder is missing.");
    q->notice.reset();
    q->save();
    q->wait_for_saves();
    q->save_when_due();
    EXPECT_FALSE(q->notice) << "the same reason is said once";
}

// Root writes anywhere: the folder that may not be written is checked by an ordinary user.
TEST_F(StateLink, ALinkIntoAFolderThatMayNotBeWrittenIsSaid) {
    write_file(dot / "state.json", kDotState);
    fs::create_symlink(dot / "state.json", state());
    struct Seen {
        bool stored = true;
        char why[400] = {};
    };
    auto check = [&](Seen& seen) {
        std::string why;
        seen.stored = app::store_state(home.data(), "{}", &why);
        std::snprintf(seen.why, sizeof seen.why, "%s", why.c_str());
    };
    Seen seen;
    if (geteuid() != 0) {
        fs::permissions(dot, fs::perms::owner_read | fs::perms::owner_exec);
        check(seen);
        fs::permissions(dot, fs::perms::owner_all);
    } else {
        // As "nobody", owning the data folder only.
        for (fs::path p = home.data(); p != home.root().parent_path(); p = p.parent_path()) ::chmod(p.c_str(), 0755);
        ::chmod(dot.c_str(), 0755);
        ASSERT_EQ(::chown(home.data().c_str(), 65534, 65534), 0);
        ASSERT_TRUE(testing_support::as_nobody(seen, check));
    }
    EXPECT_FALSE(seen.stored);
    EXPECT_STREQ(seen.why, (state().string() + " links to " + (dot / "state.json").string() +
                            ", in a folder Quillmesh can't write (Permission denied)")
                               .c_str());
    EXPECT_TRUE(fs::is_symlink(state()));
    EXPECT_EQ(read_file(dot / "state.json"), kDotState);
}

// A writer killed mid-write leaves its temporary file beside the file the link leads to: the
// next start sweeps it there too, and only the names its own writes use.
TEST_F(StateLink, TemporaryFilesOfGoneWritersBesideTheTargetAreRemoved) {
    write_file(dot / "quillmesh.json", kDotState);
    fs::create_symlink(dot / "quillmesh.json", state());
    const std::string gone = std::to_string(gone_pid()), alive = std::to_string(getppid());
    for (const fs::path& p : {dot / ("quillmesh.json.tmp." + gone), dot / ("quillmesh.json.tmp." + alive),
                              dot / ("state.json.tmp." + gone), home.data() / ("state.json.tmp." + gone)})
        write_file(p, "{");
    const std::string folder_gone = std::to_string(gone_pid());
    fs::create_directories(dot / ("quillmesh.json.tmp." + folder_gone));  // not a file a write makes
    app::remove_stale_state_tmp(home.data());
    EXPECT_FALSE(fs::exists(dot / ("quillmesh.json.tmp." + gone)));
    EXPECT_FALSE(fs::exists(home.data() / ("state.json.tmp." + gone)));
    EXPECT_TRUE(fs::exists(dot / ("quillmesh.json.tmp." + alive)));
    EXPECT_TRUE(fs::exists(dot / ("state.json.tmp." + gone)));  // another file's name
    EXPECT_TRUE(fs::is_directory(dot / ("quillmesh.json.tmp." + folder_gone)));
}

TEST_F(StateLink, BackupsCopyTheLinkedFile) {
    write_file(dot / "state.json", kDotState);
    fs::create_symlink("../dotfiles/state.json", state());
    app::backup_state_in(home.data(), "icloud-on", 77);
    const fs::path copy = home.data() / "backups" / "state-77-icloud-on.json";
    EXPECT_FALSE(fs::is_symlink(copy));
    EXPECT_EQ(read_file(copy), kDotState);
    EXPECT_TRUE(fs::is_symlink(state()));
}

// A linked file that cannot be used is left alone where it is (another computer may share it):
// the link itself is what is set aside, and the notice says where it leads.
TEST_F(StateLink, AnUnusableLinkedFileIsLeftAloneAndTheLinkSetAside) {
    write_file(dot / "state.json", "{");
    fs::create_symlink(dot / "state.json", state());
    app::LoadedState loaded = app::load_state(home.data(), 42);
    ASSERT_TRUE(loaded.set_aside);
    EXPECT_TRUE(loaded.may_save);
    EXPECT_EQ(*loaded.set_aside, home.data() / "state-unreadable-42.json");
    EXPECT_TRUE(fs::is_symlink(*loaded.set_aside));
    EXPECT_EQ(read_file(*loaded.set_aside), "{");
    auto notice = app::state_notice(home.data(), loaded);
    ASSERT_TRUE(notice);
    EXPECT_NE(notice->text.find("kept, unchanged, as " + loaded.set_aside->string() + " (a link to " +
                                (dot / "state.json").string() + ")."),
              std::string::npos)
        << notice->text;
    ASSERT_TRUE(app::store_state(home.data(), "{}"));
    EXPECT_FALSE(fs::is_symlink(state()));
    EXPECT_EQ(read_file(dot / "state.json"), "{");
}
