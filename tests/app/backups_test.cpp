/*
 * Tests that backing up the state copies state.json into a backups folder as
 * state-<time>-<reason>.json, keeps only the ten newest such copies by time and leaves every other
 * file there alone. TempHome gives each test its own data folder, and names_in lists a folder in
 * sorted order so whole listings can be compared. The reason text is also made safe for a file
 * name.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/quillmesh.h"
#include "app/state_store.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;

namespace {

// Directory order is unspecified, so the names are sorted before being compared with an expected
// list.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(Backups, KeepTheTenNewestOwnCopiesAndNothingElseIsTouched) {
    testing_support::TempHome home;
    const fs::path backups = home.data() / "backups";
    write_file(home.data() / "state.json", R"({"next_id":5})");
    // Eleven own copies with times ending 10 to 20; the new one makes twelve, so the two oldest
    // (10 and 11) are removed, which is why the expected list starts at i = 2.
    for (int i = 0; i < 11; ++i)
        write_file(backups / ("state-17000000000" + std::to_string(10 + i) + "-icloud-on.json"), "{}");
    write_file(backups / "notes.txt", "mine");
    write_file(backups / "a.json", "mine too");
    // "x" is no time, so this name is not taken for one of the copies and is kept like the files
    // above.
    write_file(backups / "state-x-icloud-on.json", "not ours");

    app::backup_state_in(home.data(), "icloud-settings", 1700000000099);

    std::vector<std::string> want = {"a.json", "notes.txt"};
    for (int i = 2; i < 11; ++i) want.push_back("state-17000000000" + std::to_string(10 + i) + "-icloud-on.json");
    want.push_back("state-1700000000099-icloud-settings.json");
    want.push_back("state-x-icloud-on.json");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(names_in(backups), want);
    EXPECT_EQ(read_file(backups / "state-1700000000099-icloud-settings.json"), R"({"next_id":5})");
}

// Times with fewer digits are older, whatever their text sorts like.
TEST(Backups, OrderByTimeNotByText) {
    testing_support::TempHome home;
    const fs::path backups = home.data() / "backups";
    write_file(home.data() / "state.json", "{}");
    // Ten 13-digit times 9999999999990 to 9999999999999 sort after "10000000000000" as text but
    // are older; the new copy makes eleven, so the oldest one goes.
    for (int i = 0; i < 10; ++i) write_file(backups / ("state-99999999999" + std::to_string(i) + "-a.json"), "{}");
    app::backup_state_in(home.data(), "b", 10000000000000);
    EXPECT_TRUE(fs::exists(backups / "state-10000000000000-b.json"));
    EXPECT_FALSE(fs::exists(backups / "state-999999999990-a.json"));
    EXPECT_EQ(names_in(backups).size(), 10u);
}

TEST(Backups, NothingWithoutAStateFile) {
    testing_support::TempHome home;
    // With no state.json there is nothing to copy, and no backups folder is created at all.
    app::Quillmesh::backup_state("icloud-on");
    EXPECT_FALSE(fs::exists(home.data() / "backups"));

    write_file(home.data() / "state.json", "{}");
    // The name must end in -___escape.json, so the reason cannot point outside the backups folder.
    app::Quillmesh::backup_state("../escape");
    auto names = names_in(home.data() / "backups");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].ends_with("-___escape.json")) << names[0];
}
