/*
 * Checks where app::data_dir looks for its folder and when platform::private_temp_dir accepts a
 * folder under TMPDIR. The first test walks the order of choices: QUILLMESH_DATA_DIR taken exactly
 * as set, then an absolute XDG_DATA_HOME, then the home's .local/share. The second test makes the
 * folder once and then refuses three unsafe cases: a folder others may write to, a symlink and a
 * plain file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/data_dir.h"
#include "platform/paths.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

TEST(DataDir, EnvironmentThenUserDataFolder) {
    testing_support::TempHome home;
    EXPECT_EQ(app::data_dir(), home.data());
    setenv("QUILLMESH_DATA_DIR", "", 1);
    EXPECT_EQ(app::data_dir(), fs::path(""));  // used as set, even empty
    setenv("QUILLMESH_DATA_DIR", "rel/dir", 1);
    EXPECT_EQ(app::data_dir(), fs::path("rel/dir"));

    // Without the variable, the Quillmesh folder under the XDG data home TempHome provides is
    // used.
    unsetenv("QUILLMESH_DATA_DIR");
    EXPECT_EQ(app::data_dir(), home.root() / "xdg-data" / "Quillmesh");
    setenv("XDG_DATA_HOME", "relative/xdg", 1);  // not absolute: ignored
    EXPECT_EQ(app::data_dir(), home.home() / ".local" / "share" / "Quillmesh");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(app::data_dir(), home.home() / ".local" / "share" / "Quillmesh");
}

TEST(DataDir, TemporaryFolderOnlyWhenItIsSafelyOurs) {
    testing_support::TempHome home;
    const fs::path tmp = home.root() / "tmp";
    fs::create_directories(tmp);
    setenv("TMPDIR", tmp.c_str(), 1);

    auto made = platform::private_temp_dir("Quillmesh");
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, tmp / "Quillmesh");
    // The folder is made with owner-only permissions, rwx for the owner and nothing else.
    EXPECT_EQ(fs::status(*made).permissions() & fs::perms::all, fs::perms::owner_all);

    // Once others may write to it, the same name is refused rather than reused.
    fs::permissions(*made, fs::perms::others_write, fs::perm_options::add);
    EXPECT_FALSE(platform::private_temp_dir("Quillmesh"));

    fs::create_directories(home.root() / "elsewhere");
    // A symlink by that name is refused even though it points at a real directory.
    fs::create_directory_symlink(home.root() / "elsewhere", tmp / "Linked");
    EXPECT_FALSE(platform::private_temp_dir("Linked"));

    // A plain file by that name is refused too.
    testing_support::write_file(tmp / "AFile", "x");
    EXPECT_FALSE(platform::private_temp_dir("AFile"));
    unsetenv("TMPDIR");
}
