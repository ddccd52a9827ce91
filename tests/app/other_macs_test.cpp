// Whose settings win, what is taken of them, and the sidebar's list of the other machines' projects.
#include <gtest/gtest.h>

#include "app/other_macs.h"

using cloud_sync::MacSetup;
using cloud_sync::SharedProject;

namespace {

// Uses the same string as id and name, so a test names each machine once.
MacSetup mac(std::string name, std::uint64_t settings_ms, nlohmann::json settings = nlohmann::json::object(),
             std::vector<SharedProject> projects = {}) {
    MacSetup m;
    m.mac_id = name;
    m.mac_name = name;
    m.settings_ms = settings_ms;
    m.settings = std::move(settings);
    m.projects = std::move(projects);
    return m;
}

SharedProject shared(std::string name, std::string path, std::optional<std::string> github = std::nullopt,
                     bool pinned = false) {
    SharedProject p;
    p.name = std::move(name);
    p.path = std::move(path);
    p.github = std::move(github);
    p.pinned = pinned;
    return p;
}

}  // namespace

// The machine with the largest settings_ms wins, skipping those whose settings are an empty
// object: "c" at 99 is skipped so "a" at 7 wins (index 0); on a tie of 7 and 7, the later one,
// index 1.
TEST(OtherMacs, NewestSettingsSkipsEmptyAndTakesTheLaterOnATie) {
    const nlohmann::json s = {{"theme", "Light"}};
    EXPECT_FALSE(app::newest_settings({}));
    EXPECT_FALSE(app::newest_settings({mac("a", 9)}));
    EXPECT_EQ(app::newest_settings({mac("a", 9), mac("b", 5, s)}), 1u);
    EXPECT_EQ(app::newest_settings({mac("a", 7, s), mac("b", 5, s), mac("c", 99)}), 0u);
    EXPECT_EQ(app::newest_settings({mac("a", 7, s), mac("b", 7, s)}), 1u);
}

// Only keys shared between machines are taken (theme, ui_size); this machine's command and sync
// folder stay, and unknown keys are ignored. One value of the wrong type, or settings that are not
// an object, give nothing at all.
TEST(OtherMacs, SettingsWithTakesOnlyTheSharedKeys) {
    app::Settings mine;
    mine.sync_folder = "/home/ada/Sync";
    mine.claude_cmd = "my-claude";
    const nlohmann::json theirs = {{"theme", "Light"},
                                   {"ui_size", 15.0},
                                   {"claude_cmd", "their-claude"},
                                   {"sync_folder", "/elsewhere"},
                                   {"unknown", 1}};
    auto taken = app::settings_with(mine, theirs);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->ui_size, 15.0f);
    EXPECT_EQ(taken->claude_cmd, "my-claude");
    EXPECT_EQ(taken->sync_folder, "/home/ada/Sync");
    EXPECT_NE(taken->theme, mine.theme);
    // A value of the wrong type: nothing is taken.
    EXPECT_FALSE(app::settings_with(mine, {{"ui_size", "big"}}));
    EXPECT_FALSE(app::settings_with(mine, nlohmann::json::array()));
}

TEST(OtherMacs, ListLeavesOutHiddenLocalAndRepeatedFoldersAndSorts) {
    const std::vector<MacSetup> others = {
        mac("studio", 0, {},
            {shared("zeta", "~/zeta"), shared("hidden", "~/hidden"), shared("here", "~/here"),
             shared("Beta", "/srv/beta"), shared("pinned z", "~/pz", std::nullopt, true)}),
        mac("laptop", 0, {},
            {shared("zeta again", "~/zeta"), shared("alpha", "~/alpha", "git@h:a.git"), shared("Écru", "~/ecru")}),
    };
    // "~" expands to "/home/u": "~/here" is then a local project and is left out, as is the hidden
    // "~/hidden".
    auto list = app::other_mac_list(others, {"~/hidden"}, {"/home/u/here"}, "/home/u");
    std::vector<std::string> names, paths, macs;
    for (const auto& [p, m] : list) {
        names.push_back(p.name);
        paths.push_back(p.path);
        macs.push_back(m);
    }
    // Pinned first, then by name with case ignored (alpha, Beta, zeta); the multi-byte "Écru"
    // sorts after "zeta". "~/zeta" appears once, from "studio", the first machine listing it.
    EXPECT_EQ(names, (std::vector<std::string>{"pinned z", "alpha", "Beta", "zeta", "Écru"}));
    EXPECT_EQ(paths,
              (std::vector<std::string>{"/home/u/pz", "/home/u/alpha", "/srv/beta", "/home/u/zeta", "/home/u/ecru"}));
    EXPECT_EQ(macs[1], "laptop");
    EXPECT_EQ(macs[3], "studio");  // the first machine's entry of a folder wins
    EXPECT_EQ(list[1].first.github, "git@h:a.git");
}
