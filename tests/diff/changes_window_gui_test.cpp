// The changes window in whole frames of the program over real git repositories: opening,
// selection, gaps, reloads, modes, editor links, palettes and closing.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "diff/diff_view.h"
#include "diff/git_repo.h"
#include "support/app_frames.h"
#include "support/eventually.h"
#include "theme/paint.h"

namespace diff {
namespace {

using diff_testing::GitRepo;
using testing_support::AppFrames;
using testing_support::eventually;

constexpr gui::Modifiers kShiftCmd{.shift = true, .super = true};

std::string numbered(int from, int to, int changed = 0) {
    std::string out;
    for (int i = from; i <= to; ++i) out += (i == changed ? "changed " : "line ") + std::to_string(i) + "\n";
    return out;
}

struct ChangesWindow : ::testing::Test {
    AppFrames f;  // first: the repository's home is the one in force
    GitRepo repo;
    ChangesLayout l = changes_layout({0, 0, 1440, 900});
    std::vector<links::Link> opened;

    ChangesWindow() {
        repo.write("a.txt", numbered(1, 30));
        repo.write("d.txt", "gone\n");
        repo.commit_all();
        repo.write("a.txt", numbered(1, 30, 15));
        std::filesystem::remove(repo.dir() / "d.txt");
        repo.write("new.txt", "fresh\n");
        f.q->add_project(repo.folder());
        f.q->active = 0;
        f.q->changes.opener = [this](const links::Link& link, std::string_view) { opened.push_back(link); };
    }

    void open_and_wait() {
        f.key(GLFW_KEY_D, kShiftCmd, 'd');
        ASSERT_TRUE(f.q->changes.open);
        ASSERT_TRUE(eventually([&] {
            f.frames(1);
            return f.q->changes.loaded.has_value() && !f.q->changes.loading;
        }));
        f.frames(2);
    }
    // The next reload, four seconds on, has come back.
    void reload() {
        f.app.clock.advance(std::chrono::seconds(4));
        f.frames(1);
        ASSERT_TRUE(f.q->changes.loading);
        ASSERT_TRUE(eventually([&] {
            f.frames(1);
            return !f.q->changes.loading;
        }));
        f.frames(1);
    }
    const FileDiff& shown() const {
        for (const FileDiff& file : f.q->changes.loaded->files)
            if (file.path == f.q->changes.selected) return file;
        throw std::runtime_error("no selected file");
    }
    gui::Rect row(std::size_t i) const {
        return {l.rows.x0, l.rows.y0 + float(i) * kDiffRowHeight, l.rows.x1 - 20,
                l.rows.y0 + float(i + 1) * kDiffRowHeight};
    }
    void click(const gui::Rect& r) { f.click((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2); }
};

TEST_F(ChangesWindow, OpensOnTheFirstFileAndOpensGapsThatSurviveReloads) {
    open_and_wait();
    const Loaded& loaded = *f.q->changes.loaded;
    ASSERT_EQ(loaded.files.size(), 3u);
    EXPECT_EQ(f.q->changes.selected, "a.txt");
    ASSERT_TRUE(std::holds_alternative<Gap>(shown().rows.front()));

    click(row(0));  // "11 unmodified lines · click to show"
    ASSERT_TRUE(std::holds_alternative<Line>(shown().rows.front()));
    EXPECT_EQ(std::get<Line>(shown().rows.front()).new_no, 1u);
    const std::size_t opened_rows = shown().rows.size();

    reload();  // nothing changed on disk: the opened gap stays
    EXPECT_EQ(shown().rows.size(), opened_rows);

    repo.write("a.txt", numbered(1, 30, 20));
    reload();  // a new diff replaces the old one and its gaps are closed again
    EXPECT_TRUE(std::holds_alternative<Gap>(shown().rows.front()));
}

TEST_F(ChangesWindow, TheListSelectsAndLinesOpenInTheEditor) {
    open_and_wait();
    click(l.file_row(1));  // d.txt
    ASSERT_EQ(f.q->changes.selected, "d.txt");
    EXPECT_EQ(shown().status, 'D');
    click(l.open);  // a deleted file has no button
    f.click((row(0).x0 + row(0).x1) / 2, row(0).y0 + 9);
    f.click((row(0).x0 + row(0).x1) / 2, row(0).y0 + 9);  // nor do its removed lines open
    EXPECT_TRUE(opened.empty());

    click(l.file_row(0));
    ASSERT_EQ(f.q->changes.selected, "a.txt");
    click(l.open);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (links::Link{links::File{repo.dir() / "a.txt", std::nullopt, std::nullopt}}));
    // Row 1 is the hunk's first line (12); a double-click opens the file there.
    click(row(1));
    click(row(1));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], (links::Link{links::File{repo.dir() / "a.txt", 12u, std::nullopt}}));

    // A filter that matches nothing empties the list but not the pane.
    f.q->changes.filter = "NOTHING";
    f.frames(2);
    click(l.file_row(0));
    EXPECT_EQ(f.q->changes.selected, "a.txt");
}

TEST_F(ChangesWindow, ModesPalettesAndClosing) {
    open_and_wait();
    // The branch button sits right of the title and "Not committed".
    const float mid = l.window.y0 + 26;
    float x = l.window.x0 + 18 + theme::text_extent("Changes \u00b7 " + f.q->changes.name, 17).x + 18;
    x += theme::text_extent("Not committed", 12.5f).x + 22 + 6;
    f.click(x + 30, mid);
    EXPECT_EQ(f.q->changes.mode, Mode::Branch);
    ASSERT_TRUE(eventually([&] {
        f.frames(1);
        return f.q->changes.loaded.has_value();
    }));
    EXPECT_EQ(f.q->changes.loaded->main, "main");
    EXPECT_EQ(f.q->changes.branch_label(), "Branch vs main");

    click(l.swatch(2));
    EXPECT_EQ(f.q->settings.diff_palette, 2);

    click(l.close);
    EXPECT_FALSE(f.q->changes.open);
    f.key(GLFW_KEY_D, kShiftCmd, 'd');
    ASSERT_TRUE(f.q->changes.open);
    f.click(5, 5);  // the backdrop
    EXPECT_FALSE(f.q->changes.open);
    f.key(GLFW_KEY_D, kShiftCmd, 'd');
    ASSERT_TRUE(f.q->changes.open);
    f.key(GLFW_KEY_ESCAPE, {});
    EXPECT_FALSE(f.q->changes.open);
}

TEST_F(ChangesWindow, ASelectedFileThatGoesAwayGivesWayToTheFirst) {
    open_and_wait();
    click(l.file_row(2));
    ASSERT_EQ(f.q->changes.selected, "new.txt");
    std::filesystem::remove(repo.dir() / "new.txt");
    reload();
    EXPECT_EQ(f.q->changes.loaded->files.size(), 2u);
    EXPECT_EQ(f.q->changes.selected, "a.txt");
    EXPECT_FALSE(f.q->changes.scroll_reset);  // the rows were drawn from the top
}

TEST(ChangesWindowFails, AFolderThatIsNoRepositoryShowsWhy) {
    AppFrames f;
    std::filesystem::create_directories(f.home.root() / "plain");
    f.q->add_project((f.home.root() / "plain").string());
    f.q->active = 0;
    f.q->open_changes(0);
    ASSERT_TRUE(eventually([&] {
        f.frames(1);
        return f.q->changes.loaded.has_value();
    }));
    EXPECT_EQ(f.q->changes.loaded->message, "This project is not a git project, so there are no changes to compare.");
    EXPECT_TRUE(f.q->changes.loaded->files.empty());
    EXPECT_TRUE(f.q->changes.open);
}

}  // namespace
}  // namespace diff
