// Project and tab operations.
#include <gtest/gtest.h>

#include "app/save_file.h"
#include "support/temp_home.h"
#include "support/test_app.h"

namespace fs = std::filesystem;
using app::TabKind;

namespace {

// Each test gets a fresh home folder and app starter; saved() reads back the state file written
// under that home's data folder.
struct Operations : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;

    // Tab titles in order, so a whole tab list can be checked in one comparison.
    std::vector<std::string> titles(const app::Project& p) {
        std::vector<std::string> out;
        for (const auto& t : p.tabs) out.push_back(t.title);
        return out;
    }
    // Waits for pending saves first, so the file holds the last change and not an earlier write; a
    // state file that doesn't read fails the test through value().
    app::SaveFile saved(app::Quillmesh& q) {
        q.wait_for_saves();
        return app::read_state(testing_support::read_file(home.data() / "state.json")).value();
    }
};

}  // namespace

// The trailing slash is not part of the name ("site"), a new project starts with one "Claude 1"
// tab, and the project added last becomes the active one.
TEST_F(Operations, AddingAFolderThatIsAlreadyAProjectOnlySelectsIt) {
    auto q = app.start();
    q->add_project("/home/ada/site/");
    q->add_project("/");
    ASSERT_EQ(q->projects.size(), 2u);
    EXPECT_EQ(q->projects[0].name, "site");
    EXPECT_EQ(q->projects[1].name, "/");
    EXPECT_EQ(titles(q->projects[0]), std::vector<std::string>{"Claude 1"});
    EXPECT_EQ(q->active, 1u);
    EXPECT_EQ(saved(*q).projects.size(), 2u);

    // A closed project is still a project: adding its folder again selects it (active 0) but
    // leaves it closed with its one tab, and adds no third entry.
    q->close_project(0);
    q->add_project("/home/ada/site/");
    EXPECT_EQ(q->active, 0u);
    EXPECT_TRUE(q->projects[0].closed);
    EXPECT_EQ(q->projects[0].tabs.size(), 1u);
}

// The last path part is the name: a trailing slash or "." is dropped, the root stays "/", ".." is
// not resolved so the whole path is kept, a relative path is taken as is, and the byte 0xE9, not
// valid UTF-8, becomes U+FFFD.
TEST_F(Operations, ProjectNamesFromFolders) {
    struct Case {
        std::string path, name;
    } cases[] = {{"/a/b", "b"},
                 {"/a/b/", "b"},
                 {"/a/b/.", "b"},
                 {"/", "/"},
                 {"/a/..", "/a/.."},
                 {"rel", "rel"},
                 {"/x/caf\xe9", "caf\uFFFD"}};
    for (const auto& c : cases) EXPECT_EQ(app::folder_name(c.path), c.name) << c.path;
}

// Another machine's entry for "/a", already a project here, renames it and gives it that machine's
// pinned, muted and color values instead of adding a second project; an entry with an empty name
// takes its folder's name, "b".
TEST_F(Operations, AddingAnotherMachinesProjectTakesItsFlags) {
    auto q = app.start();
    q->add_project("/a");
    q->add_shared_project({"Shared name", "/a", std::nullopt, true, 6, true});
    q->add_shared_project({"", "/b", std::nullopt, false, std::nullopt, false});
    EXPECT_EQ(q->projects[0].name, "Shared name");
    EXPECT_TRUE(q->projects[0].pinned && q->projects[0].muted);
    EXPECT_EQ(q->projects[0].color, 6);
    EXPECT_EQ(q->projects[1].name, "b");
}

// Pinned projects go first in their old order (/b, /d), then the rest in theirs (/a, /c); the
// active index follows "/c" from 2 to 3, so the same project stays on screen.
TEST_F(Operations, SortingPinnedKeepsTheActiveProject) {
    auto q = app.start();
    for (const char* p : {"/a", "/b", "/c", "/d"}) q->add_project(p);
    q->projects[1].pinned = true;
    q->projects[3].pinned = true;
    q->active = 2;  // "/c", not pinned
    q->sort_pinned();
    std::vector<std::string> order;
    for (const auto& p : q->projects) order.push_back(p.path);
    EXPECT_EQ(order, (std::vector<std::string>{"/b", "/d", "/a", "/c"}));
    EXPECT_EQ(q->projects[q->active].path, "/c");
}

// add_project already gave "Claude 1", so the next Claude tab is "Claude 2"; each kind keeps its
// own count, and a Shell tab is titled "Terminal". The newest tab becomes active and is asked for
// the keys.
TEST_F(Operations, NewTabsAreNumberedPerKind) {
    auto q = app.start();
    q->new_tab(TabKind::Claude);  // no project: nothing
    q->add_project("/a");
    q->new_tab(TabKind::Claude);
    q->new_tab(TabKind::Shell);
    q->new_tab(TabKind::Codex);
    q->new_tab(TabKind::Claude);
    app::Project& p = q->projects[0];
    EXPECT_EQ(titles(p), (std::vector<std::string>{"Claude 1", "Claude 2", "Terminal 1", "Codex 1", "Claude 3"}));
    EXPECT_FALSE(p.tabs[2].compose);
    EXPECT_TRUE(p.tabs[3].compose && p.tabs[3].rtl);
    EXPECT_EQ(p.active_tab, 4u);
    EXPECT_EQ(q->focus_request, p.tabs[4].id);

    // Titles count the tabs of a kind; they are not unique.
    q->close_tab(p.tabs[1].id);
    // Two Claude tabs remain ("Claude 1" and "Claude 3"), so the count gives 3 again: a title
    // already in use.
    q->new_tab(TabKind::Claude);
    EXPECT_EQ(p.tabs.back().title, "Claude 3");
    EXPECT_EQ(saved(*q).projects[0].tabs.back().title, "Claude 3");

    // Ids only grow, also past closed tabs.
    EXPECT_EQ(p.tabs.back().id, q->next_id - 1);
    EXPECT_GT(p.tabs.back().id, p.tabs[3].id);
}

// new_tab works on the project on screen even when it is closed, and reopens it.
TEST_F(Operations, NewTabOpensAClosedProject) {
    auto q = app.start();
    q->add_project("/a");
    q->close_project(0);
    q->new_tab(TabKind::Shell);
    EXPECT_FALSE(q->projects[0].closed);
}

// sessions_dir is checked to be asked about the project's own folder; the fork needs, in turn, a
// Claude tab, a session id and that session's <id>.jsonl transcript in the folder it returns.
TEST_F(Operations, ForkGoesRightAfterItsSourceWhenThereIsATranscript) {
    const fs::path sessions = home.root() / "sessions";
    auto services = app.services();
    services.sessions_dir = [&](const std::string& folder) -> std::optional<fs::path> {
        EXPECT_EQ(folder, "/a");
        return sessions;
    };
    auto q = app.start_with(services);
    q->add_project("/a");
    q->new_tab(TabKind::Claude);
    q->new_tab(TabKind::Shell);
    app::Project& p = q->projects[0];
    const std::uint64_t source = p.tabs[1].id;

    q->fork_tab(source);  // no session yet
    ASSERT_TRUE(q->notice);
    EXPECT_EQ(q->notice->text, "Nothing to fork yet: this needs a Claude tab with at least one message.");
    EXPECT_EQ(p.tabs.size(), 3u);

    // A session id but no transcript file: still a notice and no new tab.
    p.tabs[1].session_id = "5f0c7a1e-0000-4000-8000-000000000001";
    p.tabs[1].rtl = false;
    q->notice.reset();
    q->fork_tab(source);  // a session but no transcript file
    EXPECT_TRUE(q->notice);
    EXPECT_EQ(p.tabs.size(), 3u);

    testing_support::write_file(sessions / "5f0c7a1e-0000-4000-8000-000000000001.jsonl", "{}\n");
    q->notice.reset();
    q->fork_tab(source);
    EXPECT_FALSE(q->notice);
    ASSERT_EQ(p.tabs.size(), 4u);
    // The fork sits at index 2, right after its source at index 1, not at the end, and becomes the
    // active tab; its new session id has the 36 characters of a UUID.
    const app::Tab& fork = p.tabs[2];
    EXPECT_EQ(fork.title, "Claude 2 (fork)");
    EXPECT_TRUE(fork.custom_title);
    EXPECT_EQ(fork.fork_of, p.tabs[1].session_id);
    EXPECT_NE(fork.session_id, p.tabs[1].session_id);
    EXPECT_EQ(fork.session_id->size(), 36u);
    EXPECT_FALSE(fork.rtl);
    EXPECT_EQ(p.active_tab, 2u);
    EXPECT_EQ(q->focus_request, fork.id);
    EXPECT_EQ(saved(*q).projects[0].tabs[2].fork_of, p.tabs[1].session_id);

    // tabs[3] is the Shell tab, moved right by the fork.
    q->fork_tab(p.tabs[3].id);  // a Shell tab
    EXPECT_TRUE(q->notice);
}

// start_workers gives a real workers::Server, so q->workers exists and can hold keys per tab.
TEST_F(Operations, ClosingATabClampsItsProjectAndForgetsItsKeys) {
    auto services = app.services();
    services.start_workers = [] { return std::make_unique<workers::Server>(); };
    auto q = app.start_with(services);
    q->add_project("/a");
    q->new_tab(TabKind::Claude);
    q->new_tab(TabKind::Claude);
    app::Project& p = q->projects[0];
    const std::uint64_t last = p.tabs[2].id, other = p.tabs[0].id;
    q->workers->remember("key-last", last);
    q->workers->remember("key-other", other);
    // A live call on the tab about to close; the test expects closing it to queue exactly one End.
    q->call = std::make_unique<voice::Call>(last);
    q->call->shared->call.state = voice::Live{};
    q->maximized = last;
    q->focus_request = last;

    // The closed tab was the active one at index 2; with two tabs left, the index is clamped to 1.
    q->close_tab(last);
    EXPECT_EQ(p.tabs.size(), 2u);
    EXPECT_EQ(p.active_tab, 1u);
    EXPECT_TRUE(q->workers->keys_of(last).empty());
    EXPECT_EQ(q->workers->keys_of(other), std::vector<std::string>{"key-other"});
    EXPECT_EQ(q->call->shared->commands, std::deque<voice::Cmd>{voice::Cmd::End});
    EXPECT_FALSE(q->maximized);
    EXPECT_EQ(q->focus_request, p.tabs[1].id);  // the tab shown in its place
    EXPECT_EQ(saved(*q).projects[0].tabs.size(), 2u);

    // With no tabs left the active index is 0, though it names no tab; an id that no tab has
    // changes nothing.
    q->close_tab(p.tabs[1].id);
    q->close_tab(p.tabs[0].id);
    EXPECT_TRUE(p.tabs.empty());
    EXPECT_EQ(p.active_tab, 0u);
    q->close_tab(12345);  // no such tab
}

// The keys go to the tab on screen whichever tab goes: never to one that is gone, never to one
// that is hidden.
TEST_F(Operations, AfterAClosedTabTheKeysGoToTheTabShown) {
    auto q = app.start();
    q->add_project("/a");
    for (int i = 0; i < 4; ++i) q->new_tab(TabKind::Shell);
    app::Project& p = q->projects[0];
    const auto ids = [&] {
        std::vector<std::uint64_t> out;
        for (const auto& tab : p.tabs) out.push_back(tab.id);
        return out;
    };
    // Five tabs: the one add_project made and the four added.
    const std::vector<std::uint64_t> id = ids();  // five tabs
    p.active_tab = 2;
    q->focus_request = id[2];

    q->close_tab(id[0]);  // before the shown one: it stays shown and keeps the keys
    EXPECT_EQ(p.tabs[p.active_tab].id, id[2]);
    EXPECT_EQ(q->focus_request, id[2]);
    q->close_tab(id[4]);  // after it: nothing moves
    EXPECT_EQ(p.tabs[p.active_tab].id, id[2]);
    EXPECT_EQ(q->focus_request, id[2]);
    q->close_tab(id[2]);  // the shown one: the one now in its place
    EXPECT_EQ(ids(), (std::vector<std::uint64_t>{id[1], id[3]}));
    EXPECT_EQ(q->focus_request, id[3]);
    // Closing the last tab of the list: the one before it (id[1]) takes its place.
    q->close_tab(id[3]);
    EXPECT_EQ(q->focus_request, id[1]);
    q->close_tab(id[1]);
    EXPECT_FALSE(q->focus_request);  // nothing left to show
}

// Closing "/a" keeps its tab but clears its working and unseen-finish marks; the keys move to the
// tab on screen, which is "/b"'s.
TEST_F(Operations, ClosingAProjectStopsItsTabsButKeepsThem) {
    auto q = app.start();
    q->add_project("/a");
    q->add_project("/b");
    app::Project& a = q->projects[0];
    a.tabs[0].was_working = true;
    a.tabs[0].unseen_finish = true;
    q->focus_request = a.tabs[0].id;
    q->call = std::make_unique<voice::Call>(a.tabs[0].id);
    q->close_project(0);
    EXPECT_TRUE(a.closed);
    EXPECT_EQ(a.tabs.size(), 1u);
    EXPECT_FALSE(a.tabs[0].was_working || a.tabs[0].unseen_finish);
    EXPECT_EQ(q->focus_request, q->projects[1].tabs[0].id);  // the tab on screen, of "/b"
    q->close_project(1);  // the project on screen: no tab is shown, none has the keys
    EXPECT_FALSE(q->focus_request);
    // One command reached the call on "/a"'s tab, from closing "/a"; closing "/b" added none.
    EXPECT_EQ(q->call->shared->commands.size(), 1u);
    EXPECT_TRUE(saved(*q).projects[0].closed);
}

// A Codex tab is refused with a notice and keeps its transcript off; a Claude tab turns it on,
// moves the keys to its message box and saves the change.
TEST_F(Operations, ChatViewOnlyForClaudeTabs) {
    auto q = app.start();
    q->add_project("/a");
    q->new_tab(TabKind::Codex);
    app::Project& p = q->projects[0];
    q->toggle_chat_view(p.tabs[1].id);
    EXPECT_FALSE(p.tabs[1].transcript);
    ASSERT_TRUE(q->notice);
    EXPECT_EQ(q->notice->text, "Chat View works in Claude tabs.");

    q->compose_focus = false;
    q->toggle_chat_view(p.tabs[0].id);
    EXPECT_TRUE(p.tabs[0].transcript);
    EXPECT_TRUE(q->compose_focus);
    EXPECT_EQ(q->focus_request, p.tabs[0].id);
    EXPECT_TRUE(saved(*q).projects[0].tabs[0].transcript);
    q->toggle_chat_view(p.tabs[0].id);
    EXPECT_FALSE(p.tabs[0].transcript);
}

// With one project, index 3 is out of range and nothing opens; index 0 opens the changes for "/a"
// and drops the file chosen before.
TEST_F(Operations, OpenChangesShowsTheProject) {
    auto q = app.start();
    q->add_project("/a");
    q->open_changes(3);
    EXPECT_FALSE(q->changes.open);
    q->changes.selected = "x.cpp";
    q->open_changes(0);
    EXPECT_TRUE(q->changes.open);
    EXPECT_EQ(q->changes.dir, "/a");
    EXPECT_FALSE(q->changes.selected);
}
