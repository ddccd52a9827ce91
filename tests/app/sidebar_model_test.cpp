// The sidebar's rules as tables: row sizes, colours, summaries, title cuts, listed sub-agents,
// where a dragged row lands and how it moves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <utility>

#include "app/folder_presence.h"
#include "app/sidebar_model.h"
#include "support/temp_home.h"

using app::RowSize;
using app::TabStatus;

namespace app {
// Found by argument-dependent lookup, so gtest prints a RowWord in failure messages as its quoted
// text, with " warning" when the flag is set.
void PrintTo(const RowWord& w, std::ostream* out) { *out << '"' << w.text << '"' << (w.warning ? " warning" : ""); }
}  // namespace app

// Sizes cycle Small, Medium, Large and back to Small; the tooltip names the current size and the
// one a click gives. Taller rows have bigger icons but room for fewer name characters.
TEST(SidebarModel, RowSizesStepRoundAndNameTheNext) {
    EXPECT_EQ(app::next_row_size(RowSize::Small), RowSize::Medium);
    EXPECT_EQ(app::next_row_size(RowSize::Medium), RowSize::Large);
    EXPECT_EQ(app::next_row_size(RowSize::Large), RowSize::Small);
    EXPECT_EQ(app::row_size_tooltip(RowSize::Large), "Project rows: Large. Click for Small");
    struct Case {
        RowSize size;
        float height, icon;
        std::size_t chars;
    } cases[] = {{RowSize::Small, 22, 12, 26}, {RowSize::Medium, 28, 16, 22}, {RowSize::Large, 40, 24, 18}};
    for (const Case& c : cases) {
        app::RowMetrics m = app::row_metrics(c.size);
        EXPECT_EQ(m.height, c.height);
        EXPECT_EQ(m.icon, c.icon);
        EXPECT_EQ(m.name_chars, c.chars);
    }
}

// Indexes 0 to 7 each map to a colour; 8 or no index gives no colour, so a row is drawn
// uncoloured.
TEST(SidebarModel, ColourIndexesAboveSevenHaveNoColour) {
    EXPECT_EQ(app::project_color(0), gui::Color::hex(0xe8b54a));
    EXPECT_EQ(app::project_color(7), gui::Color::hex(0x7ed491));
    EXPECT_EQ(app::project_color(8), std::nullopt);
    EXPECT_EQ(app::project_color(std::nullopt), std::nullopt);
    EXPECT_EQ(app::project_colors()[5].name, "Blue");
}

// working counts only Working tabs; asking is set by any YourMove tab and unseen by any Unseen
// tab; Ready and Ended change none of the three.
TEST(SidebarModel, SummaryCountsWorkersAndFlagsAskingAndUnseen) {
    app::TabSummary s = app::summarize({TabStatus::Working, TabStatus::Ready, TabStatus::Working, TabStatus::Unseen});
    EXPECT_EQ(s.working, 2u);
    EXPECT_FALSE(s.asking);
    EXPECT_TRUE(s.unseen);
    s = app::summarize({TabStatus::YourMove, TabStatus::Ended});
    EXPECT_EQ(s.working, 0u);
    EXPECT_TRUE(s.asking);
    EXPECT_FALSE(s.unseen);
}

// A plain title keeps up to 24 characters; a longer one becomes 23 characters plus "…", for
// example 25 a's become 23 a's and the ellipsis. Worker titles have a limit of 22, so 23 a's
// become 21 plus "…".
TEST(SidebarModel, TitlesAreCutByCharacters) {
    struct Case {
        std::string text;
        bool worker;
        std::string shown;
    } cases[] = {
        {std::string(24, 'a'), false, std::string(24, 'a')},
        {std::string(25, 'a'), false, std::string(23, 'a') + "…"},
        {std::string(22, 'a'), true, std::string(22, 'a')},
        {std::string(23, 'a'), true, std::string(21, 'a') + "…"},
        // Characters, not bytes: 24 Hebrew letters fit.
        {[] {
             // Each of these letters takes two bytes in UTF-8, so the 24 letters are 48 bytes; a
             // cut that counted bytes would shorten this title.
             std::string s;
             for (int i = 0; i < 24; ++i) s += "א";
             return s;
         }(),
         false,
         [] {
             std::string s;
             for (int i = 0; i < 24; ++i) s += "א";
             return s;
         }()},
    };
    for (const Case& c : cases) EXPECT_EQ(app::tab_row_title(c.text, c.worker), c.shown) << c.text;
    // Sub-agent rows share the worker limit of 22 characters.
    EXPECT_EQ(app::subagent_row_text(std::string(22, 'd')), std::string(22, 'd'));
    EXPECT_EQ(app::subagent_row_text(std::string(23, 'd')), std::string(21, 'd') + "…");
}

// Age is now minus modified_ms: a finished agent is listed up to 899,999 ms and dropped at 900,000
// (fifteen minutes); a running one is listed at any age.
TEST(SidebarModel, FinishedSubAgentsGoAfterFifteenMinutes) {
    const std::uint64_t now = 10'000'000;
    struct Case {
        bool running;
        std::uint64_t age;
        bool listed;
    } cases[] = {{false, 899'999, true}, {false, 900'000, false}, {true, 5'000'000, true}, {false, 0, true}};
    for (const Case& c : cases) {
        subagents::SubAgent a;
        a.running = c.running;
        a.modified_ms = now - c.age;
        EXPECT_EQ(app::subagent_listed(a, now), c.listed) << c.running << " " << c.age;
    }
}

TEST(SidebarModel, TabTooltipNamesTheLimitResetInLocalTime) {
    // With TZ set to UTC and reloaded by tzset, local time equals UTC, so the expected 07:05 holds
    // on any machine.
    setenv("TZ", "UTC", 1);
    tzset();
    // 2026-01-01 07:05 UTC, seen the same morning and two days before
    const std::uint64_t reset = 1767251100000ull, hour = 3'600'000;
    // Two hours before the reset, on the same day, only the time is given; 48 hours before, the
    // weekday and full date come first.
    EXPECT_EQ(app::tab_row_tooltip(TabStatus::Ready, true, reset, reset - 2 * hour),
              "usage limit, continues by itself at 07:05");
    EXPECT_EQ(app::tab_row_tooltip(TabStatus::Ready, true, reset, reset - 48 * hour),
              "usage limit, continues by itself on Thu 1 Jan 2026 at 07:05");
    // Only a running agent continues, and a reset past is not told as to come.
    EXPECT_EQ(app::tab_row_tooltip(TabStatus::NotStarted, true, reset, reset - 2 * hour), "not started");
    EXPECT_EQ(app::tab_row_tooltip(TabStatus::Ready, true, reset, reset + hour), "ready");
    // With the limit flag false, the reset and now arguments are ignored and only the status is
    // described.
    EXPECT_EQ(app::tab_row_tooltip(TabStatus::YourMove, false, 0, 0), "your move: it is asking you something");
    EXPECT_EQ(app::tab_row_tooltip(TabStatus::Unseen, false, 0, 0), "finished, not seen yet");
}

namespace {

// Each row is an index and a rect {left, top, right, bottom}; their middles are at 114, 174 and
// 206, with a gap between the first two rows from 128 to 160.
std::vector<app::RegisteredRow> three_rows() {
    return {{0, {0, 100, 200, 128}}, {1, {0, 160, 200, 188}}, {2, {0, 192, 200, 220}}};
}

}  // namespace

// Traced: 113.9 is above the first middle (114), so slot 0; exactly 114 is not below it, so slot
// 1; 174 passes the second middle, so slot 2. Past every middle, or with no pointer, the slot is
// 3, after the last row. The line sits 1 above the slot's row top (99, 159, 191), or 1 below the
// last row's bottom (221) for the end slot; with no rows there is no line.
TEST(SidebarModel, TheDropSlotIsTheFirstRowWhoseMiddleIsBelowThePointer) {
    auto rows = three_rows();
    struct Case {
        std::optional<float> y;
        std::size_t slot;
        std::optional<float> line;
    } cases[] = {
        {50, 0, 99},   {113.9f, 0, 99}, {114, 1, 159},          {173, 1, 159},
        {174, 2, 191}, {300, 3, 221},   {std::nullopt, 3, 221},
    };
    for (const Case& c : cases) {
        std::size_t slot = app::drop_slot(rows, c.y);
        EXPECT_EQ(slot, c.slot) << (c.y ? *c.y : -1);
        EXPECT_EQ(app::drop_line_y(rows, slot), c.line);
    }
    EXPECT_EQ(app::drop_line_y({}, 0), std::nullopt);
}

// target is a slot from 0 to the row count. Dropping on from or from+1 leaves the order as it is,
// and an unknown from gives no move. Moving down, to is target minus one (0 to slot 3 gives 2);
// moving up, it is target. The pin is taken from the row above the slot, or from the first row
// when dropped at the top.
TEST(SidebarModel, MovesTakeTheNeighboursPin) {
    struct Case {
        std::vector<bool> pinned;
        std::size_t from, target;
        std::optional<std::pair<std::size_t, bool>> move;
    } cases[] = {
        {{false, false, false}, 1, 1, std::nullopt},       // on its own row
        {{false, false, false}, 1, 2, std::nullopt},       // on the row below
        {{false, false, false}, 3, 0, std::nullopt},       // no such project
        {{false, false, false}, 0, 3, {{2, false}}},       // past the last row: to the end
        {{false, false, false}, 2, 0, {{0, false}}},       // to the top
        {{true, true, false}, 2, 1, {{1, true}}},          // between two pinned: pinned
        {{true, true, false, false}, 0, 3, {{2, false}}},  // below the pinned group: unpinned
        {{true, true, true, false}, 0, 3, {{2, true}}},    // the row above the drop is pinned
        {{false, true}, 1, 0, {{0, false}}},               // at the top it takes the first row's pin
    };
    // ASSERT rather than EXPECT, so a missing plan never reaches the dereference of c.move.
    for (const Case& c : cases) {
        auto m = app::plan_move(c.pinned, c.from, c.target);
        ASSERT_EQ(m.has_value(), c.move.has_value()) << c.from << "→" << c.target;
        if (m) {
            EXPECT_EQ(m->to, c.move->first) << c.from << "→" << c.target;
            EXPECT_EQ(m->pinned, c.move->second) << c.from << "→" << c.target;
        }
    }
}

// move_project reorders the list and rewrites active so that it still names the same project. For
// example, with b active at 1 and a moved to slot 4, the order becomes bcda and active becomes 0.
TEST(SidebarModel, TheActiveProjectFollowsAMove) {
    auto names = [](const std::vector<app::Project>& ps) {
        std::string s;
        for (const auto& p : ps) s += p.name;
        return s;
    };
    struct Case {
        std::size_t active, from, target;
        std::string order;
        std::size_t now_active;
    } cases[] = {
        {1, 0, 4, "bcda", 0},  // a project above the active one moves below it
        {1, 1, 4, "acdb", 3},  // the active one itself moves
        {2, 3, 0, "dabc", 3},  // one below moves above it
        {0, 2, 4, "abdc", 0},  // a move that does not pass it
    };
    for (const Case& c : cases) {
        std::vector<app::Project> ps;
        // The expected orders rely on each project's name being its folder's last component.
        for (const char* n : {"a", "b", "c", "d"}) ps.push_back(app::Project::for_folder(std::string("/p/") + n));
        std::size_t active = c.active;
        ASSERT_TRUE(app::move_project(ps, active, c.from, c.target));
        EXPECT_EQ(names(ps), c.order);
        EXPECT_EQ(active, c.now_active) << c.order;
    }
}

// "~" replaces the home prefix only when it ends at a whole path component, so /home/anna is not
// under /home/ann; an empty home leaves every path as it is.
TEST(SidebarModel, PortablePathsWriteTheHomeFolderAsTilde) {
    struct Case {
        std::string path, home, portable;
    } cases[] = {
        {"/home/ann/code/site", "/home/ann", "~/code/site"},
        {"/home/ann", "/home/ann", "~"},
        {"/home/anna/site", "/home/ann", "/home/anna/site"},  // only whole components
        {"/srv/site", "/home/ann", "/srv/site"},
        {"/home/ann/site", "", "/home/ann/site"},
    };
    for (const Case& c : cases) EXPECT_EQ(app::portable_path(c.path, c.home), c.portable) << c.path;
}

// A folder already here always gives Add, on GitHub or not. A missing folder with a GitHub address
// gives Get, or "Copying…" with no click while busy; with no address, it gives no label and no
// click. The tooltip is always three lines: machine and path, the message, then the hide hint.
TEST(SidebarModel, OtherMachinesRowsSayWhatAClickDoes) {
    cloud_sync::SharedProject on_github{"site", "/home/ann/site", "https://github.com/ann/site", false, std::nullopt};
    cloud_sync::SharedProject local_only{"notes", "/home/ann/notes", std::nullopt, false, std::nullopt};
    struct Case {
        const cloud_sync::SharedProject* project;
        bool here, busy;
        std::string label;
        app::OtherMacClick click;
        std::string message;
    } cases[] = {
        {&local_only, true, false, "Add", app::OtherMacClick::Add,
         "The folder is already on this computer: click to add it to the sidebar."},
        {&on_github, true, false, "Add", app::OtherMacClick::Add,
         "The folder is already on this computer: click to add it to the sidebar."},
        {&on_github, false, false, "Get", app::OtherMacClick::Get,
         "Click to get it from GitHub (https://github.com/ann/site)."},
        {&on_github, false, true, "Copying…", app::OtherMacClick::Nothing,
         "Click to get it from GitHub (https://github.com/ann/site)."},
        {&local_only, false, false, "", app::OtherMacClick::Nothing,
         "Not on GitHub, so it can't be fetched from here. Copy the folder over yourself, then it can be added."},
    };
    for (const Case& c : cases) {
        app::OtherMacRow row = app::other_mac_row(*c.project, "studio", "~/x", c.here, c.busy);
        EXPECT_EQ(row.label, c.label);
        EXPECT_EQ(row.click, c.click);
        EXPECT_EQ(row.tooltip, "On studio: ~/x\n" + c.message + "\nRight-click to hide it here.");
    }
}

TEST(SidebarModel, GitMarksAndTheTooltipFollowTheRepositoryState) {
    using git_sync::GitState;
    using Kind = app::GitMark::Kind;
    // is_repo is set and checked_at fixed, so the "Checked with GitHub at" line in the expected
    // tooltips is known in advance.
    auto state = [](bool linked, std::uint32_t behind, std::uint32_t ahead, std::uint32_t changed) {
        GitState s;
        s.is_repo = true;
        s.linked = linked;
        s.behind = behind;
        s.ahead = ahead;
        s.changed = changed;
        s.checked_at = "09:05";
        return s;
    };
    // A default GitState is no repository, so its behind count yields no marks and no git line.
    GitState not_repo;
    not_repo.behind = 3;  // counts outside a repository mean nothing
    const std::string drag = "\nDrag to change the order · right-click for pin and colour";
    struct Case {
        std::optional<GitState> git;
        std::vector<app::GitMark> marks;
        std::string tooltip;
    } cases[] = {
        {std::nullopt, {}, "~/site" + drag},
        {not_repo, {}, "~/site" + drag},
        {state(true, 0, 0, 0), {}, "~/site\nMatches GitHub\nChecked with GitHub at 09:05" + drag},
        {state(true, 2, 1, 3),
         {{Kind::Behind, 2}, {Kind::Ahead, 1}, {Kind::Changed, 3}},
         "~/site\nGitHub has 2 updates this computer doesn't have · 1 change here not on GitHub yet · 3 files "
         "changed and not committed\nChecked with GitHub at 09:05\nRight-click to get GitHub's updates" +
             drag},
        {state(true, 0, 4, 0),
         {{Kind::Ahead, 4}},
         "~/site\n4 changes here not on GitHub yet\nChecked with GitHub at 09:05" + drag},
        // Without an upstream the counts of commits are not shown, nor the hint.
        {state(false, 2, 1, 1), {{Kind::Changed, 1}}, "~/site\n1 file changed and not committed" + drag},
    };
    // The expected tooltip is streamed so a failure names its case.
    for (const Case& c : cases) {
        EXPECT_EQ(app::git_marks(c.git), c.marks) << c.tooltip;
        EXPECT_EQ(app::project_row_tooltip("~/site", c.git), c.tooltip);
    }
    // A path that is no folder now says first what is true of it.
    using Folder = process::FolderState::Kind;
    // The Unreachable line ends with the system's text for the error number, here that of EACCES.
    const std::pair<process::FolderState, std::string> folders[] = {
        {{Folder::Missing, ENOENT}, "This folder is missing: it was moved, renamed or deleted."},
        {{Folder::NotAFolder, 0}, "Something other than a folder is at this path."},
        {{Folder::Unreachable, EACCES}, "This folder can't be reached (Permission denied)."},
    };
    for (const auto& [folder, line] : folders)
        EXPECT_EQ(app::project_row_tooltip("~/site", std::nullopt, folder), "~/site\n" + line + drag);
}

// FolderPresence answers from its last look at a path until kRecheck has passed since that look.
// One second after the removal, the stale answer "present" still holds; at kRecheck the folder is
// seen as gone.
TEST(FolderPresence, AFolderGoneIsSeenWithinTheRecheckTime) {
    testing_support::TempHome home;
    const auto folder = home.root() / "site";
    std::filesystem::create_directories(folder);
    app::FolderPresence presence;
    app::Instant t{};
    EXPECT_FALSE(presence.missing(folder.string(), t));
    std::filesystem::remove(folder);
    EXPECT_FALSE(presence.missing(folder.string(), t + std::chrono::seconds(1)));  // not looked at again yet
    EXPECT_TRUE(presence.missing(folder.string(), t + app::FolderPresence::kRecheck));
    EXPECT_EQ(presence.state(folder.string(), t + app::FolderPresence::kRecheck).kind,
              process::FolderState::Kind::Missing);
    // A regular file now stands at the path; missing() still reports true for it, while state()
    // tells NotAFolder apart from Missing.
    testing_support::write_file(folder, "a file now");
    EXPECT_TRUE(presence.missing(folder.string(), t + 3 * app::FolderPresence::kRecheck));
    EXPECT_EQ(presence.state(folder.string(), t + 3 * app::FolderPresence::kRecheck).kind,
              process::FolderState::Kind::NotAFolder);
}

// The row's word says what is really at the project's path, as the tab's own start failure does;
// a closed or muted project says so only while its folder is there.
TEST(FolderPresence, TheRowSaysWhatIsAtThePath) {
    testing_support::TempHome home;
    const std::filesystem::path root = home.root();
    std::filesystem::create_directories(root / "folder");
    testing_support::write_file(root / "file", "text");
    // A named pipe is a further kind of non-folder, and is expected to read as "not a folder" like
    // the plain file.
    ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
    // The two links point at each other, so resolving loop-a fails with too many levels of
    // symbolic links and the path counts as unreachable.
    std::filesystem::create_symlink(root / "loop-b", root / "loop-a");
    std::filesystem::create_symlink(root / "loop-a", root / "loop-b");

    using Word = std::optional<app::RowWord>;
    // The problem words carry the warning flag; closed and muted do not.
    const Word none, not_a_folder = app::RowWord{"not a folder", true};
    const std::string gone = "\nThis folder is missing: it was moved, renamed or deleted.",
                      other = "\nSomething other than a folder is at this path.",
                      loop = "\nThis folder can't be reached (Too many levels of symbolic links).";
    struct Case {
        const char* path;
        bool closed, muted;
        Word word;
        std::string line;  // what the hover text says of the folder
    } cases[] = {
        {"folder", false, false, none, ""},
        {"folder", true, false, app::RowWord{"closed", false}, ""},
        {"folder", false, true, app::RowWord{"muted", false}, ""},
        {"nothing-here", false, false, app::RowWord{"missing", true}, gone},
        {"nothing-here", true, true, app::RowWord{"missing", true}, gone},
        {"file", false, false, not_a_folder, other},
        {"file", true, false, not_a_folder, other},
        {"fifo", false, false, not_a_folder, other},
        {"loop-a", false, false, app::RowWord{"unreachable", true}, loop},
        {"loop-a", false, true, app::RowWord{"unreachable", true}, loop},
    };
    app::FolderPresence presence;
    for (const Case& c : cases) {
        // One presence and one instant serve all cases: nothing on disk changes between them, so
        // the repeated folder path gets the same state each time.
        const process::FolderState folder = presence.state((root / c.path).string(), app::Instant{});
        EXPECT_EQ(app::project_row_word(folder, c.closed, c.muted), c.word) << c.path;
        EXPECT_EQ(app::project_row_tooltip("~/site", std::nullopt, folder),
                  "~/site" + c.line + "\nDrag to change the order · right-click for pin and colour")
            << c.path;
    }
}
