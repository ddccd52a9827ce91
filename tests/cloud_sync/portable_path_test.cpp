// Project folders written relative to the home folder, and which stored paths another machine may send.
#include <gtest/gtest.h>

#include "cloud_sync/portable_path.h"
#include "support/temp_home.h"

using cloud_sync::from_portable;
using cloud_sync::to_portable;

TEST(PortablePath, ToAndFromTable) {
    struct Case {
        std::string path, home, portable;
    };
    const Case cases[] = {
        {"/home/ada/code/site", "/home/ada", "~/code/site"},
        {"/home/ada", "/home/ada", "~"},
        {"/home/adam/site", "/home/ada", "/home/adam/site"},  // more letters, not inside
        {"/home/ux", "/home/ada", "/home/ux"},
        {"/srv/site", "", "/srv/site"},  // no home folder
    };
    for (const auto& c : cases) EXPECT_EQ(to_portable(c.path, c.home), c.portable) << c.path;
    // Another machine reads it under its own home, whatever it is called.
    EXPECT_EQ(from_portable("~/code/site", "/Users/grace"), "/Users/grace/code/site");
    EXPECT_EQ(from_portable("~", "/Users/grace"), "/Users/grace");
    EXPECT_EQ(from_portable("/srv/site", "/Users/grace"), "/srv/site");
    EXPECT_EQ(from_portable("~/x", ""), "~/x");
    EXPECT_EQ(from_portable("", "/Users/grace"), "");
}

TEST(PortablePath, UsesTheHomeFolderOfTheEnvironment) {
    testing_support::TempHome home;
    const std::string h = home.home().string();
    EXPECT_EQ(to_portable(h + "/a"), "~/a");
    EXPECT_EQ(from_portable("~/a"), h + "/a");
}

TEST(PortablePath, AcceptableStoredPaths) {
    const std::pair<std::string, bool> cases[] = {
        {"~/code/site", true},
        {"~", true},
        {"/srv/site", true},
        {"~root/x", false},
        {"code/site", false},
        {"", false},
        {"~/../etc", false},
        {"/srv/a/..", false},
        {"/srv/..a/b", true},
        {"/srv/a\nb", false},
        {"/srv/a\xC2\x85"
         "b",
         false},  // U+0085
    };
    for (const auto& [stored, ok] : cases) EXPECT_EQ(cloud_sync::is_acceptable_stored_path(stored), ok) << stored;
}
