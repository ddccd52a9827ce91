// Showing a file in the file manager, and the fallback when the desktop has no file manager on
// its bus.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/reveal.h"
#include "support/eventually.h"
#include "support/temp_home.h"

using namespace testing_support;

TEST(Reveal, AddressesAndParentFolders) {
    // Each unsafe byte is percent-encoded while slashes stay: the space becomes %20, '#' %23 and
    // '%' %25.
    EXPECT_EQ(platform::file_uri("/home/ada/a b/#1%.txt"), "file:///home/ada/a%20b/%231%25.txt");
    // Non-ASCII bytes and the newline are encoded one byte at a time, in upper-case hex.
    EXPECT_EQ(platform::file_uri("/tmp/\xd7\xa9\n"), "file:///tmp/%D7%A9%0A");
    EXPECT_EQ(platform::parent_folder("/home/ada/file"), "/home/ada");
    // A trailing slash is ignored, so "dir/" gives the folder that holds dir.
    EXPECT_EQ(platform::parent_folder("/home/ada/dir/"), "/home/ada");
    EXPECT_EQ(platform::parent_folder("/file"), "/");
    // A bare name without any slash gives the current folder ".".
    EXPECT_EQ(platform::parent_folder("file"), ".");
}

TEST(Reveal, WithoutAFileManagerTheFolderIsOpened) {
    TempHome home;
    auto log = home.root() / "opened";
    // The fake opener writes each argument it receives on its own line, so the log shows exactly
    // what reveal passed.
    auto opener = write_file(home.root() / "fake-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + log.string() + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::string saved = bus ? bus : "";
    // A bus address whose socket does not exist leaves no file manager to reach, which forces the
    // fallback.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home.root() / "no-bus").string()).c_str(), 1);
    platform::reveal("/home/ada/-notes/todo.txt", opener.string());
    bool opened = eventually([&] { return std::filesystem::exists(log) && !read_file(log).empty(); });
    // The variable is restored before the assertion, so a failure cannot leave the broken address
    // for later tests.
    if (bus)
        setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_TRUE(opened);
    EXPECT_EQ(read_file(log), "/home/ada/-notes\n");
}
