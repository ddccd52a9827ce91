// Unpacking release archives: what a hostile archive cannot do.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/temp_home.h"
#include "support/zip_writer.h"
#include "update/unpack.h"

namespace fs = std::filesystem;
using testing_support::ZipEntry;

namespace {

// Each test gets a fresh TempHome. The archive is written to update.zip at its root and unpacked
// into work/unpacking, so work is the nearest folder outside the target and the place a stray x
// would land.
struct Unpack : ::testing::Test {
    testing_support::TempHome home;
    fs::path zip = home.root() / "update.zip";
    fs::path into = home.root() / "work" / "unpacking";

    // Writes the entries as a real zip, then returns unpack_zip's result. No value means success;
    // otherwise the string is the error (ASSERT_FALSE(error) << *error prints it).
    std::optional<std::string> unpack(const std::vector<ZipEntry>& entries) {
        testing_support::write_zip(zip, entries);
        return update::unpack_zip(zip, into);
    }
};

}  // namespace

TEST_F(Unpack, FoldersFilesModesAndInnerLinks) {
    // Links may point anywhere as long as they resolve inside the bundle: bin/data goes up to
    // Quillmesh.app and down into lib, so reading through it yields "data". Mode 0755 must keep
    // owner_exec and 0644 must not gain it.
    auto error = unpack({
        {"Quillmesh.app/", "", ZipEntry::Folder},
        {"Quillmesh.app/bin/quillmesh", "#!/bin/sh\n", ZipEntry::File, 0755},
        {"Quillmesh.app/app.json", "{}", ZipEntry::File, 0644},
        {"Quillmesh.app/lib/data.txt", "data"},
        {"Quillmesh.app/bin/data", "../lib/data.txt", ZipEntry::Link},
        {"Quillmesh.app/current", "bin", ZipEntry::Link},
    });
    ASSERT_FALSE(error) << *error;
    const fs::path app = into / "Quillmesh.app";
    EXPECT_EQ(testing_support::read_file(app / "bin" / "data"), "data");
    EXPECT_TRUE(fs::is_symlink(app / "current"));
    EXPECT_EQ(fs::status(app / "bin" / "quillmesh").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(fs::status(app / "app.json").permissions() & fs::perms::owner_exec, fs::perms::none);
}

// Every case must return an error and leave no x at the home root or in work. Clearing both before
// each case keeps a leftover from an earlier case from hiding or faking a result.
TEST_F(Unpack, HostileArchivesAreRefusedAndWriteNothingOutside) {
    const fs::path outside = home.root() / "work";
    struct Case {
        const char* what;
        // The "chain of links" case is traced from into: a/b/up is a/, and a/b/top is into itself,
        // so each stays inside alone. But a/b/esc is top/.., which is into/.., which is work.
        std::vector<ZipEntry> entries;
    } cases[] = {
        {"dot-dot", {{"../x", "owned"}}},
        {"dot-dot inside", {{"Quillmesh.app/../../x", "owned"}}},
        {"absolute path", {{(home.root() / "x").string(), "owned"}}},
        {"absolute link", {{"Quillmesh.app/l", "/etc", ZipEntry::Link}}},
        {"link out", {{"Quillmesh.app/l", "../../x", ZipEntry::Link}}},
        {"write through a link", {{"l", ".", ZipEntry::Link}, {"l/../x", "owned"}}},
        // Each link stays inside alone; resolved one through the other they lead out.
        {"chain of links",
         {{"a/b/", "", ZipEntry::Folder},
          {"a/b/up", "..", ZipEntry::Link},
          {"a/b/top", "../..", ZipEntry::Link},
          {"a/b/esc", "top/..", ZipEntry::Link}}},
        {"not a zip", {}},
    };
    for (const auto& c : cases) {
        fs::remove_all(outside);
        fs::remove(home.root() / "x");
        // This case writes the bytes directly, since write_zip would produce a valid archive. It
        // starts like a zip but is not one.
        if (std::string_view(c.what) == "not a zip") {
            testing_support::write_file(zip, "PK\x03\x04 not really");
            EXPECT_TRUE(update::unpack_zip(zip, into)) << c.what;
        } else {
            EXPECT_TRUE(unpack(c.entries)) << c.what;
        }
        EXPECT_FALSE(fs::exists(home.root() / "x")) << c.what;
        EXPECT_FALSE(fs::exists(outside / "x")) << c.what;
    }
}
