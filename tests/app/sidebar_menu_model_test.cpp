// The sidebar menus' entries for the facts of their rows.
#include <gtest/gtest.h>

#include "app/sidebar_menu_model.h"
#include "gui/shortcut.h"

using app::ProjectChoice;

namespace {

// Maps each entry of project_menu_entries to its label and writes separators as "-", so a test can
// compare a whole menu, separators in place, as one list of strings.
std::vector<std::string> labels(const app::ProjectMenuFacts& f) {
    std::vector<std::string> out;
    for (const auto& e : app::project_menu_entries(f))
        out.push_back(e.choice == ProjectChoice::Separator ? "-" : e.label);
    return out;
}

// Exact match only; used where an entry's presence matters and its position does not.
bool has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

// Default facts (no flags, no git facts, no editors) give the plain menu, with two separators
// splitting it into three groups; the order is pinned exactly, so any entry added to the plain
// menu changes this list.
TEST(SidebarMenus, APlainProjectsMenu) {
    EXPECT_EQ(labels({}), (std::vector<std::string>{"Pin to top", "Mute (no sound or notes)", "Colour", "Change icon…",
                                                    "-", "Show in File Manager", "-", "Close project (stop its agents)",
                                                    "Remove from list"}));
}

// Each flag swaps its entry for the opposite one: pinned gives Unpin, muted gives Unmute,
// custom_icon gives the automatic icon, and closed gives Open project in place of the close entry.
TEST(SidebarMenus, FlagsTurnTheEntriesAround) {
    app::ProjectMenuFacts f;
    f.pinned = f.muted = f.closed = f.custom_icon = true;
    auto l = labels(f);
    EXPECT_TRUE(has(l, "Unpin"));
    EXPECT_TRUE(has(l, "Unmute (sound and notes on)"));
    EXPECT_TRUE(has(l, "Use automatic icon"));
    EXPECT_TRUE(has(l, "Open project"));
    EXPECT_FALSE(has(l, "Close project (stop its agents)"));
}

// Going by the table: no git facts, or a false first field, gives no git entries; a true first
// field adds See changes…; the GitHub entry appears only when the second field is true and the
// count is above zero, with singular and plural wording; a true last field turns it into a
// disabled Getting updates….
TEST(SidebarMenus, GitEntriesFollowTheRepositoryState) {
    struct Case {
        std::optional<app::GitFacts> git;
        bool changes;
        std::string github;  // the GitHub entry, empty for none
        bool enabled;
    } cases[] = {
        {std::nullopt, false, "", true},
        {app::GitFacts{false, false, 0, false}, false, "", true},
        {app::GitFacts{true, false, 3, false}, true, "", true},  // not linked
        {app::GitFacts{true, true, 0, false}, true, "", true},
        {app::GitFacts{true, true, 1, false}, true, "Get 1 update from GitHub…", true},
        {app::GitFacts{true, true, 2, false}, true, "Get 2 updates from GitHub…", true},
        {app::GitFacts{true, true, 2, true}, true, "Getting updates…", false},
    };
    for (const Case& c : cases) {
        app::ProjectMenuFacts f;
        f.git = c.git;
        auto entries = app::project_menu_entries(f);
        auto l = labels(f);
        EXPECT_EQ(has(l, "See changes…"), c.changes);
        // Tracked separately because the label checks inside the loop pass vacuously when no such
        // entry exists.
        bool found = false;
        for (const auto& e : entries)
            if (e.choice == ProjectChoice::Pull || e.choice == ProjectChoice::GettingUpdates) {
                found = true;
                EXPECT_EQ(e.label, c.github);
                EXPECT_EQ(e.enabled, c.enabled);
            }
        EXPECT_EQ(found, !c.github.empty()) << c.github;
    }
}

// The result's order comes from installed_editors' own list, not from the predicate: the keys are
// tested here as sublime, cursor, vscode, yet the result is Cursor, VS Code, Sublime Text.
TEST(SidebarMenus, EditorsComeInTheirOrderWhenInstalled) {
    auto none = app::installed_editors([](std::string_view) { return false; });
    EXPECT_TRUE(none.empty());
    auto some =
        app::installed_editors([](std::string_view k) { return k == "sublime" || k == "cursor" || k == "vscode"; });
    ASSERT_EQ(some.size(), 3u);
    EXPECT_EQ(some[0].second, "Cursor");
    EXPECT_EQ(some[1].second, "VS Code");
    EXPECT_EQ(some[2].second, "Sublime Text");
    app::ProjectMenuFacts f;
    f.editors = some;
    auto l = labels(f);
    // Editor entries come straight after Show in File Manager, in the order installed_editors gave
    // them.
    auto at = std::find(l.begin(), l.end(), "Show in File Manager");
    ASSERT_NE(at, l.end());
    EXPECT_EQ(std::vector<std::string>(at + 1, at + 4),
              (std::vector<std::string>{"Open in Cursor", "Open in VS Code", "Open in Sublime Text"}));
}

// Fork is listed only for a claude tab, and the agent flag alone picks Close agent over Close
// terminal.
TEST(SidebarMenus, TabMenusByKind) {
    struct Case {
        bool claude, agent;
        std::vector<std::string> labels;
    } cases[] = {
        {true, true, {"Open", "Rename", "Fork", "Restart", "Mark as read", "Close agent"}},
        {false, true, {"Open", "Rename", "Restart", "Mark as read", "Close agent"}},
        {false, false, {"Open", "Rename", "Restart", "Mark as read", "Close terminal"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const auto& e : app::tab_menu_entries(c.claude, c.agent)) got.push_back(e.label);
        EXPECT_EQ(got, c.labels);
    }
    // For a claude agent tab, index 2 is Fork.
    auto entries = app::tab_menu_entries(true, true);
    EXPECT_TRUE(entries.back().danger);
    EXPECT_EQ(entries.back().shortcut, gui::shortcut_label(gui::Shortcut::key('w')));
    EXPECT_EQ(entries[2].shortcut, gui::shortcut_label(gui::Shortcut::key('d')));
}
